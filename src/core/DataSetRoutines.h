#pragma once

// Data-set routines of the utility unit: opening or re-reading a data set in place, and the
// field forms of the tax-id and phone helpers (declared on TCNPJCPFUtils and TTelefoneUtils).
//
//   AbrirOuAtualizar(cdsCliente);        // open, or re-read and stay on the same record number
//   TTelefoneUtils::LigarEventosParaFormatacao({&cds.FieldByName("CELULAR")});

class TDataSet;

// Opens a closed data set; re-reads an open client data set and returns to the same record
// number when it still exists. A client data set with pending changes is not re-read (that
// would drop the changes): EError says so.
void AbrirOuAtualizar(TDataSet &DataSet);

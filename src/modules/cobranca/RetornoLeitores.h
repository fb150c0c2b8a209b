#pragma once

// The bank units of the return reader: each registers its readers (and, on CNAB 240, its
// event codes) with the registry. RegistrarLeitoresRetorno calls them all; the registry's
// accessor calls it once.

#include <QList>

class TLeitorRetornoFactory;

void RegistrarLeitoresRetorno(TLeitorRetornoFactory &fabrica);
void RegistrarRetorno001033104(TLeitorRetornoFactory &fabrica);
void RegistrarRetorno237341409(TLeitorRetornoFactory &fabrica);
void RegistrarRetorno422748756(TLeitorRetornoFactory &fabrica);
void RegistrarRetorno240(TLeitorRetornoFactory &fabrica);

// The codes of a list written as the manuals do: "09, 10, 21-25".
QList<int> RetornoCodigos(const char *lista);

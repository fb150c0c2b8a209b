#pragma once

// The read-only questions the sales team asks of the commercial schedule, each answered for a
// whole period in one read and always for the session's company: time occupied per business
// branch ("ProviderOcupacaoRamo") and per distributed title ("dspOcupacaoTitulo"); scheduled
// against aired per client and day ("dspVerificarIrradiacao", with the rows behind it in
// "dspProgramado" and "dspVerificarIrradiado"); sold against aired time per material
// ("dspTempoVendidoMaterial"); clients by situation ("dspClienteSituacao"); insertions per client
// and hour ("dspOcupacaoPorCliente") and per date and hour for the political-airtime
// compensation ("dspRessarcimentoHorarioPolitico"). registerComercialArea registers them as the
// area "comercial.ocupacao" (no tables of its own).

class TProviderRegistry;

void registerOcupacaoConsultasProviders(TProviderRegistry &registry);

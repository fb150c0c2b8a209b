#pragma once

// The recording studio on the server: the summary of the recordings of each announcer
// ("dspResumoGravacoes"); and the announcers' testimonials of a day ("ProviderTextosLocutor"),
// the live-read materials of the day's commercial schedule. Its queries read the commercial area's materials, so the program
// registers it after the commercial area:
//
//   registerComercialArea();
//   registerGravacaoArea();

class TProviderRegistry;

void registerGravacaoArea();
void registerGravacaoProviders(TProviderRegistry &registry);

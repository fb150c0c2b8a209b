#pragma once

// The program items of the commercial area: the named elements of a program (opening, closing,
// fixed segments) and the audio files of the playout system behind each one. The area hands
// both to the server core beside its other registers:
//
//   TServerAreas::add({QStringLiteral("comercial.itens"), itensProgramaMigrations(), registerItensProgramaProviders});

#include <vector>

class TProviderRegistry;
struct TMigration;

std::vector<TMigration> itensProgramaMigrations();
void registerItensProgramaProviders(TProviderRegistry &registry);

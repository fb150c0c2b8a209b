#pragma once

// The counts of what the music schedule holds in a period and hour range, computed on the
// server for the session's company in one read each: the songs of a work list against their
// target ("dspTotaisLista"), the songs executed outside it ("dspTotaisForaLista"), every song
// executed ("dspTotaisMusica"), and the executions per record label, style, origin, rhythm and
// year ("dspTotaisGravadora" ... "dspTotaisAno"); and the programmed songs that have no audio
// file ("ProviderMusicasSemAudio"). registerMusicalArea registers them as "musical.totais".

class TProviderRegistry;

void registerMusicalTotaisProviders(TProviderRegistry &registry);

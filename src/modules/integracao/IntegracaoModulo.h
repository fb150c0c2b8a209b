#pragma once

// Start-up of the playout integration in every module: the default adapter's settings page and
// song audio frame, the settings of the audio players (the workstation's output device
// "DispositivoAudio", the path mapping "MapeamentoCaminhos") and the selection of that device.
//
//   RegistrarIntegracao();     // once, after the main settings are registered

void RegistrarIntegracao();

#pragma once

// The announcer module's start-up: the studio temperature's settings (the company's source,
// address and folders; the installation's OpenWeather address and key) and its three sources.
// Called by the program's start-up for "-locutor" before the main window is made.
//
//   RegistrarModulosLocutor();
//   auto w = std::make_unique<TFormPrincLocutor>(sessao);

void RegistrarModulosLocutor();

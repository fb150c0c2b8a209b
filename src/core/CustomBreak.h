#pragma once

// The base of every break of a day's schedule, commercial or music: the time of day it starts,
// in frames from midnight (see TTimeFormat).

#include "ObserverClass.h"

#include <cstdint>

class TCustomBreak : public TObservavel
{
public:
    TCustomBreak() = default;
    explicit TCustomBreak(std::int64_t horario) : m_horario(horario) {}

    std::int64_t Horario() const { return m_horario; }
    void SetHorario(std::int64_t horario) { m_horario = horario; }

protected:
    std::int64_t m_horario = 0;
};

#pragma once

// The colours of the music grids: one style per item code of the music schedule ("M" song,
// "H" hour header, "O", "C", "B" break, "U", "L", "I", "E", "A"), each with the background of the
// setting "COR_" + code + "_BG" and the text of "COR_" + code + "_FG", and the two song styles
// (recorded: "COR_MUSICA_GRAVADA", schedulable: "COR_MUSICA_PROGRAMAVEL", text colour only).
// One shared instance reads the settings when it is made (again after a company switch); the
// schedule editors, the model editor and the schedule report paint with it.
//
//   const TEstiloGradeMusical &e = GetDmProgMusStyles().Estilo(u'H');
//   option->palette.setColor(QPalette::Base, e.fundo);

#include <QChar>
#include <QColor>
#include <QMap>
#include <QString>

struct TEstiloGradeMusical
{
    QString nome; // "cxStyleH"
    QColor fundo; // invalid: the grid's own
    QColor texto;
};

class TDmProgMusStyles
{
public:
    // The item codes that have a style, in the repository's order.
    static inline const QString Codigos = QStringLiteral("MHOCBULIEA");

    TDmProgMusStyles();

    // The style of an item code; a code without one gets a plain style (invalid colours).
    const TEstiloGradeMusical &Estilo(QChar codigo) const;
    const TEstiloGradeMusical &MusicaGravada() const { return m_gravada; }
    const TEstiloGradeMusical &MusicaProgramavel() const { return m_programavel; }

private:
    QMap<QChar, TEstiloGradeMusical> m_estilos;
    TEstiloGradeMusical m_gravada;
    TEstiloGradeMusical m_programavel;
    TEstiloGradeMusical m_simples;
};

// The shared instance, made on first use from the current settings.
TDmProgMusStyles &GetDmProgMusStyles();
// Frees it (a company change or the end of the session): the next use reads the settings again.
void LiberarDmProgMusStyles();

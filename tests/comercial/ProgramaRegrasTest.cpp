// Which program holds a time and whether a time falls inside a program: nested programs, ties,
// inclusive ends, weekdays and the program that does not exist.

#include "comercial/ProgramaRegras.h"

#include <gtest/gtest.h>

namespace {

const QDate Segunda(2026, 12, 14);
const QDate Terca(2026, 12, 15);
const QDate Domingo(2026, 12, 13);

TProgramaInfo regrasPrograma(const char *id, const char *dias, QTime inicio, QTime fim, const char *modulo = "C",
                             const char *ativo = "1")
{
    return {{QString::fromLatin1(id), QString::fromLatin1(dias), inicio, fim},
            QString::fromLatin1(modulo),
            QString::fromLatin1(ativo)};
}

} // namespace

TEST(ProgramaRegras, ObterProgramaGivesTheShortestActiveCommercialProgramHoldingTheTime)
{
    const std::vector<TProgramaInfo> programas = {
        regrasPrograma("MANHA", "0111110", QTime(6, 0), QTime(10, 0)),
        regrasPrograma("SEGUNDA", "0100000", QTime(8, 0), QTime(9, 0)),
        regrasPrograma("A", "1000000", QTime(12, 0), QTime(13, 0)),
        regrasPrograma("B", "1000000", QTime(12, 30), QTime(13, 30)),
        regrasPrograma("MUSICAL", "1111111", QTime(20, 0), QTime(20, 10), "M"),
        regrasPrograma("INATIVO", "1111111", QTime(20, 0), QTime(20, 10), "C", "0"),
        regrasPrograma("NOITE", "1111111", QTime(20, 0), QTime(23, 0)),
    };
    struct Caso
    {
        QTime horario;
        QDate data;
        const char *esperado;
    } casos[] = {
        {QTime(8, 30), Segunda, "SEGUNDA"}, // nested: the shorter one
        {QTime(8, 30), Terca, "MANHA"}, // the short one does not air on Tuesdays
        {QTime(6, 0), Terca, "MANHA"}, // both ends are inside
        {QTime(10, 0), Terca, "MANHA"},     {QTime(10, 0, 1), Terca, ""},
        {QTime(5, 59), Terca, ""},          {QTime(8, 30), Domingo, ""}, // Sunday is the first character
        {QTime(12, 45), Domingo, "B"}, // equal lengths: the later one in the list
        {QTime(20, 5), Segunda, "NOITE"}, // music and inactive programs never answer
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TProgramaRegras::ObterPrograma(programas, c.horario, c.data), QString::fromLatin1(c.esperado))
            << c.horario.toString().toStdString() << " " << c.data.toString().toStdString();
}

TEST(ProgramaRegras, HorarioDentroDoProgramaWalksItsSlotsOrAllSlotsForAnUnknownProgram)
{
    const std::vector<THorarioPrograma> horarios = {
        {QStringLiteral("MANHA"), QStringLiteral("0111110"), QTime(6, 0), QTime(10, 0)},
        {QStringLiteral("MANHA"), QStringLiteral("1000001"), QTime(7, 0), QTime(9, 0)},
        {QStringLiteral("TARDE"), QStringLiteral("0111110"), QTime(13, 0), QTime(18, 0)},
    };
    struct Caso
    {
        const char *programa;
        QTime horario;
        QDate data;
        bool esperado;
    } casos[] = {
        {"MANHA", QTime(6, 0), Segunda, true},
        {"MANHA", QTime(10, 0), Segunda, true},
        {"MANHA", QTime(6, 30), Domingo, false}, // the weekend slot starts at 7
        {"MANHA", QTime(7, 0), Domingo, true},
        {"MANHA", QTime(14, 0), Segunda, false},
        {"TARDE", QTime(14, 0), Segunda, true},
        // No slots: inside only where no program is.
        {"", QTime(11, 0), Segunda, true},
        {"", QTime(8, 0), Segunda, false},
        {"OUTRO", QTime(20, 0), Terca, true},
        {"OUTRO", QTime(13, 0), Terca, false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(
            TProgramaRegras::HorarioDentroDoPrograma(horarios, QString::fromLatin1(c.programa), c.horario, c.data),
            c.esperado)
            << c.programa << " " << c.horario.toString().toStdString() << " " << c.data.toString().toStdString();
}

/*
 * Ties the main window's schedule actions to the editors in its tabs and to the server. Registrar
 * gives the window two callbacks, which ask their questions through the shared Interacao() object
 * and then open a day's editor, or close the day's editors and delete the day. No list of open
 * editors is kept: paraCadaEditor walks the tabs whenever one is sought.
 */
#include "ProgComercialTelas.h"

#include "ProgComercialBase.h"
#include "ProgComercialForm.h"
#include "ServicoComercial.h"
#include "VinhetaTelas.h"

#include "core/Autenticacao.h"
#include "core/CoreSettings.h"
#include "core/ParamManager.h"
#include "remote/NevraLibraryProxies.h"
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/PequenosDialogos.h"
#include "ui/main/BaseMain.h"
#include "ui/main/FormTabSheet.h"
#include "ui/main/PrincModulos.h"

#include "core/Abort.h"

#include <QLocale>
#include <optional>
#include <QTabWidget>

namespace ProgComercialTelas {

namespace {

const QMetaObject *editorSemBreaks = nullptr;

TInteracao padrao()
{
    TInteracao i;
    // The dialog reports a cancel by throwing EAbort; it becomes an empty optional here, so that
    // callers can simply return. Other exceptions pass through.
    i.ObterData = [](const QString &titulo, const std::optional<QDate> &inicial) -> std::optional<QDate> {
        try {
            const TDateTime d = inicial ? TFormDialogData::ObterData(titulo, TDateTime::fromDate(*inicial))
                                        : TFormDialogData::ObterData(titulo);
            return d.date();
        } catch (const EAbort &) {
            return std::nullopt;
        }
    };
    i.Confirmar = [](const QString &t) { return ::Confirmar(t); };
    i.Informar = [](const QString &t) { MostrarInformacao(t); };
    i.ExcluirNoServidor = [](const QDate &dia) { ServicoComercial()->ExcluirProgramacao(TDateTime::fromDate(dia)); };
    return i;
}

// Calls f with the tab index and the editor of each tab that holds a schedule editor, until f
// returns true. Other tabs fail one of the casts and are skipped.
template <typename F> void paraCadaEditor(const TBaseMainForm &principal, F &&f)
{
    QTabWidget *abas = principal.PageControl;
    for (int i = 0; i < abas->count(); ++i)
        if (auto *sheet = qobject_cast<TFormTabSheet *>(abas->widget(i)))
            if (auto *editor = qobject_cast<TFormProgComercialBase *>(sheet->Form()))
                if (f(i, *editor))
                    return;
}

} // namespace

TInteracao &Interacao()
{
    static TInteracao i = padrao();
    return i;
}

void DefinirEditorSemBreaks(const QMetaObject *classe)
{
    editorSemBreaks = classe;
}

const QMetaObject *ClasseEditor()
{
    TParamManager &p = GetParamManager();
    const QString n = QStringLiteral("ProgramacaoComercialSemBreaks");
    const bool semBreaks = p.HasParam(n) && p.GetParamValue(n).toBool();
    // The setting alone is not enough: until a class is registered the pointer is null and
    // TFormProgComercial is used.
    return semBreaks && editorSemBreaks ? editorSemBreaks : &TFormProgComercial::staticMetaObject;
}

TFormProgComercialBase *AbrirProgramacao(TBaseMainForm &principal, const QDate &dia)
{
    const QMetaObject *classe = ClasseEditor();
    TFormProgComercialBase *achado = nullptr;
    paraCadaEditor(principal, [&](int aba, TFormProgComercialBase &editor) {
        // The exact class is compared, so after the setting changes, a day open in the other
        // editor gets a second tab.
        if (editor.metaObject() != classe || editor.Data() != dia)
            return false;
        principal.PageControl->setCurrentIndex(aba);
        achado = &editor;
        return true;
    });
    if (achado)
        return achado;
    // newInstance gives null unless the class has a Q_INVOKABLE constructor that takes a QWidget*.
    auto *editor = qobject_cast<TFormProgComercialBase *>(classe->newInstance(Q_ARG(QWidget *, nullptr)));
    if (!editor)
        throw EError(QStringLiteral("Não foi possível criar o editor da programação comercial."));
    // The editor has no parent yet, so a failed load must free it here. Docking it only afterwards
    // keeps a failed day from leaving a tab behind.
    try {
        editor->SetData(dia);
    } catch (...) {
        delete editor;
        throw;
    }
    principal.AdicionarForm(editor);
    return editor;
}

void AbrirProgramacao(TBaseMainForm &principal)
{
    const auto dia = Interacao().ObterData(QStringLiteral("Abrir Programação"), QDate::currentDate());
    if (!dia)
        return;
    ExigirAutorizacao(19);
    AbrirProgramacao(principal, *dia);
}

QList<TFormProgComercialBase *> EditoresAbertos(const TBaseMainForm &principal, const QDate &dia)
{
    QList<TFormProgComercialBase *> r;
    // Returning false keeps the walk going to the last tab, since editors of both classes may hold
    // the date.
    paraCadaEditor(principal, [&](int, TFormProgComercialBase &editor) {
        if (editor.Data() == dia)
            r << &editor;
        return false;
    });
    return r;
}

void ExcluirProgramacao(TBaseMainForm &principal)
{
    ExigirAutorizacao(23);
    const auto dia = Interacao().ObterData(QStringLiteral("Excluir Programação"), std::nullopt);
    if (!dia)
        return;
    const QString texto = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(*dia, QStringLiteral("dd/MM/yyyy"));
    if (!Interacao().Confirmar(QStringLiteral("Confirma exclusão da programação de %1?").arg(texto)))
        return;
    if (*dia == QDate::currentDate()
        && !Interacao().Confirmar(QStringLiteral("Esta programação é de HOJE. Confirma realmente exclusão?")))
        return;
    // An open editor of the day would write the deleted day back at its next save: it is
    // saved and closed first, and one that refuses to close stops the deletion.
    for (TFormProgComercialBase *editor : EditoresAbertos(principal, *dia)) {
        // The index is looked up afresh for each editor because closing a tab shifts the later
        // ones: with editors at 2 and 4, closing 2 moves the other to 3.
        for (int i = 0; i < principal.PageControl->count(); ++i) {
            auto *sheet = qobject_cast<TFormTabSheet *>(principal.PageControl->widget(i));
            if (sheet && sheet->Form() == editor) {
                // Editors closed before the refusal stay closed.
                if (!principal.FecharAba(i))
                    return;
                break;
            }
        }
    }
    // An exception from the deletion leaves here, before the success message.
    ExecutarComCursorEspera([&] { Interacao().ExcluirNoServidor(*dia); });
    Interacao().Informar(QStringLiteral("Programação excluída!"));
}

void Registrar()
{
    RegistrarDeclaracoes(GetParamManager(), DeclaracoesVinhetas());
    TBaseMainForm::RegistrarTela(TFormPrincipal::TelaAbrirProgramacao, [](TBaseMainForm &p) { AbrirProgramacao(p); });
    TBaseMainForm::RegistrarTela(TFormPrincipal::TelaExcluirProgramacao,
                                 [](TBaseMainForm &p) { ExcluirProgramacao(p); });
}

} // namespace ProgComercialTelas

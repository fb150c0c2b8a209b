/*
 * Connects one editor widget to one field of a data source, in both directions. Recarregar shows
 * the field's value through Mostrar, while a user's change enters at Alterado, which asks the
 * source to start a change and marks the binding pending. PostarPendente then reads the editor and
 * writes the field: at once for a check box, on editingFinished for a line edit, on focus loss for
 * a memo. While a binding starts a change or writes, it is registered as the source's m_writer.
 * The subclasses supply the reading, showing and read-only behaviour for their widget.
 */
#include "DataBinding.h"

#include "DataSource.h"
#include "TratamentoExcecao.h"

#include "core/DataSetAttributes.h"
#include "data/DataSet.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTimer>

// ---- base ---------------------------------------------------------------------------------------

TFieldBinding::TFieldBinding(QWidget *editor, TDataSource *source, QString fieldName)
    : QObject(editor), m_editor(editor), m_source(source), m_fieldName(std::move(fieldName))
{
    Q_ASSERT(editor && source);
    // One binding per editor: a form that binds again (its data module set a second time)
    // replaces the first, so a fixed list is not offered twice nor a change written twice.
    for (TFieldBinding *anterior : editor->findChildren<TFieldBinding *>(QString(), Qt::FindDirectChildrenOnly))
        if (anterior != this)
            delete anterior;
    m_source->add(this);
    // Nothing is shown yet: virtual calls made here would not reach the subclass, so each subclass
    // constructor ends with its own Recarregar.
    resolveField();
}

TFieldBinding::~TFieldBinding()
{
    if (m_source)
        m_source->remove(this);
}

void TFieldBinding::resolveField()
{
    TDataSet *ds = m_source ? m_source->DataSet() : nullptr;
    m_field = ds ? ds->FindField(m_fieldName) : nullptr;
}

void TFieldBinding::Recarregar()
{
    if (!m_editor)
        return;
    // While this flag is set Alterado ignores change signals, so showing a value is not taken for
    // typing. It must be reset on an exception too, or the editor would stop reporting changes.
    // Clearing m_pendente drops text not yet posted.
    m_carregando = true;
    m_pendente = false;
    // Without a field or an active data set the editor is shown as null.
    const bool comRegistro = m_field && m_field->DataSet()->Active();
    try {
        Mostrar(comRegistro ? m_field->Value() : TVariant::null());
    } catch (...) {
        m_carregando = false;
        throw;
    }
    m_carregando = false;
    AtualizarSomenteLeitura();
}

void TFieldBinding::AtualizarSomenteLeitura()
{
    if (!m_editor)
        return;
    DefinirSomenteLeitura(!m_field || !m_source || !m_source->PodeEditar(*m_field));
}

void TFieldBinding::DefinirSomenteLeitura(bool somenteLeitura)
{
    // Disabling is only the default; the text, check box and memo bindings override it to keep
    // their content readable.
    m_editor->setEnabled(!somenteLeitura);
}

void TFieldBinding::Alterado(bool postarJa)
{
    if (m_carregando || !m_field || !m_source)
        return;
    // Counted before the source is asked, so a refused change counts as well.
    ++m_source->m_alteracoesDoUsuario;
    const bool ok = ExecutarNaTela([this] {
        // The state change reloads the other editors; this one keeps what was typed.
        TFieldBinding *const anterior = m_source->m_writer;
        m_source->m_writer = this;
        bool editando = false;
        try {
            editando = m_source->IniciarAlteracao();
        } catch (...) {
            m_source->m_writer = anterior;
            throw;
        }
        m_source->m_writer = anterior;
        m_pendente = editando;
    });
    // Both tests are needed: when the call fails, m_pendente may still be true from an earlier
    // keystroke. In either case the editor goes back to the field's value.
    if (!ok || !m_pendente) {
        Recarregar();
        return;
    }
    if (postarJa)
        PostarPendente();
}

void TFieldBinding::PostarPendente()
{
    if (!m_pendente || !m_field || !m_source)
        return;
    // Cleared before writing, so a nested call during the write finds nothing left to post.
    m_pendente = false;
    TDataSource *source = m_source;
    source->m_writer = this;
    try {
        const bool texto = GravaTexto();
        // Ler can throw on text that is no valid number, so it runs before the source is asked
        // again to start the change. A field that takes raw text skips it and gets Texto() through
        // SetText.
        const TVariant value = texto ? TVariant() : Ler();
        if (!source->IniciarAlteracao()) {
            source->m_writer = nullptr;
            Recarregar();
            return;
        }
        if (texto)
            m_field->SetText(Texto());
        else
            m_field->SetValue(value);
    } catch (...) {
        source->m_writer = nullptr;
        // The refused value stays out of the record; the editor shows the field again.
        Recarregar();
        throw;
    }
    source->m_writer = nullptr;
}

void PostarEdicoesPendentes(QWidget *janela)
{
    if (!janela)
        return;
    // An editor that still has the focus may hold text it has not posted, so call this before
    // relying on the record's values. The first refused value throws and ends the loop, leaving
    // later bindings pending.
    for (TFieldBinding *b : janela->findChildren<TFieldBinding *>())
        if (b->Pendente())
            b->PostarPendente();
}

// ---- text ---------------------------------------------------------------------------------------

namespace {

// Positions of a Qt input mask that take a character (the others are literals).
std::vector<bool> posicoesDeEntrada(const QString &mask)
{
    // Gives one flag for each displayed position. Case and bracket marks take no position, and a
    // backslash makes the next character a literal: "(00) 0" gives no, yes, yes, no, no, yes.
    static const QString entrada = QStringLiteral("AaNnXx90Dd#HhBb");
    std::vector<bool> pos;
    const QString m = mask.section(u';', 0, 0);
    for (qsizetype i = 0; i < m.size(); ++i) {
        const QChar c = m[i];
        if (c == u'>' || c == u'<' || c == u'!' || c == u'[' || c == u']' || c == u'{' || c == u'}')
            continue;
        if (c == u'\\') {
            ++i;
            pos.push_back(false);
            continue;
        }
        pos.push_back(entrada.contains(c));
    }
    return pos;
}

QString semLiterais(const QString &mask, const QString &texto, QChar branco)
{
    const std::vector<bool> pos = posicoesDeEntrada(mask);
    QString r;
    // With mask "00/00;_" and the text "12/3_" the result is "123": the slash is a literal and the
    // underscore a blank. Spaces are dropped even at input positions.
    for (qsizetype i = 0; i < texto.size() && std::size_t(i) < pos.size(); ++i)
        if (pos[std::size_t(i)] && texto[i] != branco && texto[i] != u' ')
            r += texto[i];
    return r;
}

// A number typed in the user's format ("1.234,56"), or in the fixed one.
TVariant coerceFromDisplay(const TField &f, const QString &text)
{
    const QString t = text.trimmed();
    const QLocale locale;
    bool ok = false;
    if (isIntegerType(f.DataType())) {
        qlonglong v = locale.toLongLong(t, &ok);
        if (!ok)
            v = t.toLongLong(&ok);
        if (ok)
            return TVariant(std::int64_t(v));
    } else if (f.DataType() == TFieldType::ftFloat || f.DataType() == TFieldType::ftCurrency
               || f.DataType() == TFieldType::ftFMTBcd) {
        // The user's locale is tried first, so where dots group thousands "1.234" is 1234.
        // "1234.56" fails there because of its grouping and is then read in the fixed format.
        double d = locale.toDouble(t, &ok);
        if (!ok)
            d = t.toDouble(&ok);
        if (ok)
            return f.DataType() == TFieldType::ftFloat ? TVariant(d) : TVariant(TCurrency::fromDouble(d));
    } else {
        // Other types, dates among them, pass on as trimmed text, leaving the conversion to the
        // field.
        return TVariant(t);
    }
    throw EValidationError(QStringLiteral("\"%1\" não é um valor válido para \"%2\".").arg(t, f.DisplayLabel()));
}

QChar brancoDaMascara(const QString &mask)
{
    // The blank follows the semicolon: "00/00;_" gives an underscore. Without that part it is a
    // space, as in Qt.
    const QString b = mask.section(u';', 1, 1);
    return b.isEmpty() ? QChar(u' ') : b[0];
}

} // namespace

TEditBinding::TEditBinding(QLineEdit *edit, TDataSource *source, const QString &fieldName)
    : TFieldBinding(edit, source, fieldName)
{
    if (TField *f = Field()) {
        const TFieldDisplay d = FieldDisplay(*f);
        m_mascara = d.editMask;
        m_salvarLiterais = d.saveLiterals;
        if (!m_mascara.isEmpty()) {
            edit->setInputMask(m_mascara);
            edit->installEventFilter(this);
        }
        // A field whose typed text is converted before it is stored (a phone typed with its
        // brackets and dash, stored as digits) limits what it stores, not what is typed: its
        // editor takes the formatted text whole.
        if (isTextType(f->DataType()) && f->Size() > 0 && m_mascara.isEmpty())
            edit->setMaxLength(f->OnSetText ? 2 * f->Size() : f->Size());
    }
    // textEdited is not emitted by setText, so reloading does not mark the binding pending. Typing
    // only marks it; Enter or leaving the editor posts it.
    connect(edit, &QLineEdit::textEdited, this, [this] { Alterado(false); });
    connect(edit, &QLineEdit::editingFinished, this, [this] { ExecutarNaTela([this] { PostarPendente(); }); });
    Recarregar();
}

QLineEdit *TEditBinding::Edit() const
{
    return static_cast<QLineEdit *>(Editor());
}

QString TEditBinding::digitado() const
{
    const QString texto = Edit()->text();
    if (m_mascara.isEmpty())
        return texto;
    // displayText keeps the blanks, so its characters line up with the mask positions. text()
    // leaves them out, and after a gap the literals would be matched wrongly.
    return semLiterais(m_mascara, Edit()->displayText(), brancoDaMascara(m_mascara));
}

bool TEditBinding::TextoVazio() const
{
    // A mask showing only its literals and blanks, such as "__/__", counts as empty.
    return digitado().trimmed().isEmpty();
}

void TEditBinding::Mostrar(const TVariant &value)
{
    Edit()->setText(value.isNullOrUnassigned() ? QString() : (Field() ? Field()->DisplayText() : value.toString()));
}

TVariant TEditBinding::Ler() const
{
    if (TextoVazio())
        return TVariant::null();
    // For a mask that does not save literals, "12/34" is passed on as "1234", as text whatever the
    // field's type. With saved literals the blanks become spaces, and a field that is not text
    // then goes through coerceFromDisplay.
    if (!m_mascara.isEmpty() && !m_salvarLiterais)
        return TVariant(digitado());
    const QString texto =
        m_mascara.isEmpty() ? Edit()->text() : Edit()->displayText().replace(brancoDaMascara(m_mascara), u' ');
    if (Field() && !isTextType(Field()->DataType()))
        return coerceFromDisplay(*Field(), texto);
    return TVariant(texto);
}

bool TEditBinding::GravaTexto() const
{
    return Field() && Field()->OnSetText && m_mascara.isEmpty();
}

QString TEditBinding::Texto() const
{
    return Edit()->text();
}

void TEditBinding::DefinirSomenteLeitura(bool somenteLeitura)
{
    Edit()->setReadOnly(somenteLeitura);
}

bool TEditBinding::eventFilter(QObject *watched, QEvent *event)
{
    // A masked edit selects its whole text on entry, so typing replaces the mask's blanks.
    if (watched == Editor() && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, Edit(), &QLineEdit::selectAll);
    return TFieldBinding::eventFilter(watched, event);
}

// ---- check box ----------------------------------------------------------------------------------

TCheckBinding::TCheckBinding(QCheckBox *check, TDataSource *source, const QString &fieldName, QString valorMarcado,
                             QString valorDesmarcado)
    : TFieldBinding(check, source, fieldName), m_marcado(std::move(valorMarcado)),
      m_desmarcado(std::move(valorDesmarcado))
{
    check->setTristate(false);
    // clicked comes only from the user, not from setChecked. A click is a finished choice, so it
    // is posted at once.
    connect(check, &QCheckBox::clicked, this, [this] { Alterado(true); });
    Recarregar();
}

void TCheckBinding::Mostrar(const TVariant &value)
{
    auto *check = static_cast<QCheckBox *>(Editor());
    if (Field() && Field()->DataType() == TFieldType::ftBoolean)
        check->setChecked(!value.isNullOrUnassigned() && value.toBool());
    else
        check->setChecked(!value.isNullOrUnassigned() && value.toString() == m_marcado);
}

TVariant TCheckBinding::Ler() const
{
    const bool marcado = static_cast<QCheckBox *>(Editor())->isChecked();
    if (Field() && Field()->DataType() == TFieldType::ftBoolean)
        return TVariant(marcado);
    return TVariant(marcado ? m_marcado : m_desmarcado);
}

void TCheckBinding::DefinirSomenteLeitura(bool somenteLeitura)
{
    // A read-only check box still shows its state clearly; it only refuses clicks.
    auto *check = static_cast<QCheckBox *>(Editor());
    check->setAttribute(Qt::WA_TransparentForMouseEvents, somenteLeitura);
    // Without focus the space key cannot toggle the box either.
    check->setFocusPolicy(somenteLeitura ? Qt::NoFocus : Qt::StrongFocus);
    check->setProperty("somenteLeitura", somenteLeitura);
}

// ---- memo ---------------------------------------------------------------------------------------

TMemoBinding::TMemoBinding(QPlainTextEdit *memo, TDataSource *source, const QString &fieldName)
    : TFieldBinding(memo, source, fieldName)
{
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Unlike textEdited, textChanged also fires on setPlainText, so only m_carregando keeps a
    // reload from counting as a change.
    connect(memo, &QPlainTextEdit::textChanged, this, [this] { Alterado(false); });
    memo->installEventFilter(this);
    Recarregar();
}

bool TMemoBinding::TextoVazio() const
{
    return static_cast<QPlainTextEdit *>(Editor())->toPlainText().trimmed().isEmpty();
}

void TMemoBinding::Mostrar(const TVariant &value)
{
    static_cast<QPlainTextEdit *>(Editor())->setPlainText(value.isNullOrUnassigned() ? QString() : value.toString());
}

TVariant TMemoBinding::Ler() const
{
    const QString texto = static_cast<QPlainTextEdit *>(Editor())->toPlainText();
    // Only truly empty text becomes null. Two spaces are stored as typed, although TextoVazio
    // reports them as empty.
    return texto.isEmpty() ? TVariant::null() : TVariant(texto);
}

void TMemoBinding::DefinirSomenteLeitura(bool somenteLeitura)
{
    static_cast<QPlainTextEdit *>(Editor())->setReadOnly(somenteLeitura);
}

bool TMemoBinding::eventFilter(QObject *watched, QEvent *event)
{
    // A memo has no editingFinished signal, so losing the focus is what posts its text. The event
    // still goes on to the editor.
    if (watched == Editor() && event->type() == QEvent::FocusOut)
        ExecutarNaTela([this] { PostarPendente(); });
    return TFieldBinding::eventFilter(watched, event);
}

#include "moc_DataBinding.cpp"

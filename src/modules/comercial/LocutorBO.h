#pragma once

// The announcer attached to an insertion of the commercial schedule, as the clash rules see
// it. The sex is "M", "F" or empty; any other value is refused with "Sexo inválido: " + value
// and the old value stays.

#include <QString>

class TLocutor
{
public:
    bool IgnorarChoque() const { return m_ignorarChoque; }
    void SetIgnorarChoque(bool v) { m_ignorarChoque = v; }
    const QString &Nome() const { return m_nome; }
    void SetNome(const QString &v) { m_nome = v; }
    const QString &Sexo() const { return m_sexo; }
    void SetSexo(const QString &v);
    const QString &Codigo() const { return m_codigo; }
    void SetCodigo(const QString &v) { m_codigo = v; }

    void Assign(const TLocutor &source);

private:
    bool m_ignorarChoque = false;
    QString m_nome;
    QString m_sexo;
    QString m_codigo;
};

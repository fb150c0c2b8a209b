#include "Direitos.h"

namespace {
std::vector<Direito> &lista()
{
    static std::vector<Direito> direitos;
    return direitos;
}
} // namespace

void TDireito::Adicionar(const QString &Descricao, int Codigo)
{
    lista().push_back({Codigo, Descricao});
}

void TDireito::Registrar()
{
    Adicionar(QStringLiteral("Acesso ao Orbenta Musical"), 1);
    Adicionar(QStringLiteral("Acesso ao Orbenta Comercial"), 2);
    Adicionar(QStringLiteral("Acesso ao Orbenta Ouvintes"), 3);
    Adicionar(QStringLiteral("Acesso ao Orbenta Jornalismo"), 4);
    Adicionar(QStringLiteral("Acesso ao Orbenta Locutor"), 5);
    Adicionar(QStringLiteral("Acesso ao Orbenta Gravação"), 6);
    Adicionar(QStringLiteral("Acesso ao Orbenta Financeiro"), 7);
    Adicionar(QStringLiteral("Acesso ao Orbenta Admin"), 8);
    Adicionar(QStringLiteral("Comercial - Consultar Parcelas dos Contratos"), 10);
    Adicionar(QStringLiteral("Comercial - Alterar Parcelas Contratos"), 11);
    Adicionar(QStringLiteral("Comercial - Alterar Horários Irradiados"), 12);
    Adicionar(QStringLiteral("Comercial - Alterar Programação Comercial"), 19);
    Adicionar(QStringLiteral("Comercial - Programar Contratos"), 20);
    Adicionar(QStringLiteral("Comercial - Gerar Programação"), 22);
    Adicionar(QStringLiteral("Comercial - Excluir Programação"), 23);
    Adicionar(QStringLiteral("Comercial - Alterar Formatos"), 53);
    Adicionar(QStringLiteral("Comercial - Alterar Ramos de Atividade"), 63);
    Adicionar(QStringLiteral("Comercial - Alterar Locutores"), 64);
    Adicionar(QStringLiteral("Comercial - Alterar Tabelas de Preços"), 66);
    Adicionar(QStringLiteral("Comercial - Alterar Produtos"), 67);
    Adicionar(QStringLiteral("Comercial - Alterar Quantidade de Inserções Bonificada"), 87);
    Adicionar(QStringLiteral("Comercial - Alterar Quantidade de Inserções Compensada"), 92);
    Adicionar(QStringLiteral("Comercial / Financeiro - Alterar Pessoas"), 17);
    Adicionar(QStringLiteral("Comercial / Financeiro - Alterar Contatos"), 60);
    Adicionar(QStringLiteral("Comercial / Financeiro - Painel Financeiro"), 65);
    Adicionar(QStringLiteral("Comercial / Financeiro - Comissão de Contatos"), 71);
    Adicionar(QStringLiteral("Comercial / Financeiro - Visualiza comissão de todos os contatos"), 88);
    Adicionar(QStringLiteral("Comercial / Financeiro - Alterar Contratos"), 89);
    Adicionar(QStringLiteral("Comercial / Financeiro - Visualizar Contratos de Todos"), 15);
    Adicionar(QStringLiteral("Comercial / Financeiro - Vendas Consolidadas"), 91);
    Adicionar(QStringLiteral("Comercial / Financeiro - Alterar Cidades"), 93);
    Adicionar(QStringLiteral("Financeiro - Alterar Contas"), 58);
    Adicionar(QStringLiteral("Financeiro - Visualizar Todas as Contas"), 59);
    Adicionar(QStringLiteral("Financeiro - Alterar Categorias"), 61);
    Adicionar(QStringLiteral("Financeiro - Lançamentos"), 82);
    Adicionar(QStringLiteral("Financeiro - Alterar Lançamentos"), 16);
    Adicionar(QStringLiteral("Financeiro - Alterar Liquidação do Lançamento"), 83);
    Adicionar(QStringLiteral("Financeiro - Alterar Vencimento e Valores do Lançamento"), 84);
    Adicionar(QStringLiteral("Financeiro - Excluir Lançamentos"), 18);
    Adicionar(QStringLiteral("Financeiro - Notas Fiscais"), 81);
    Adicionar(QStringLiteral("Financeiro - Recibos"), 80);
    Adicionar(QStringLiteral("Financeiro - Vendas Resumidas"), 68);
    Adicionar(QStringLiteral("Financeiro - Vendas Detalhadas"), 69);
    Adicionar(QStringLiteral("Financeiro - Clientes de Maior Valor"), 70);
    Adicionar(QStringLiteral("Financeiro - Comissão de Gerentes"), 72);
    Adicionar(QStringLiteral("Financeiro - Comissão de Representantes"), 73);
    Adicionar(QStringLiteral("Financeiro - Comissão de Agências"), 74);
    Adicionar(QStringLiteral("Financeiro - Extrato de Conta"), 75);
    Adicionar(QStringLiteral("Financeiro - Fechamento Mensal"), 76);
    Adicionar(QStringLiteral("Financeiro - Sintética por Categoria"), 77);
    Adicionar(QStringLiteral("Financeiro - Fluxo de Caixa"), 78);
    Adicionar(QStringLiteral("Financeiro - Fechar Caixa"), 56);
    Adicionar(QStringLiteral("Financeiro - Reabrir Caixa"), 57);
    Adicionar(QStringLiteral("Financeiro - Demonstrativo Resultado"), 79);
    Adicionar(QStringLiteral("Financeiro - Lançamentos por Centros de Custo"), 85);
    Adicionar(QStringLiteral("Financeiro - Configuração"), 55);
    Adicionar(QStringLiteral("Musical - Cadastro de Músicas"), 24);
    Adicionar(QStringLiteral("Musical - Cópia da Programação"), 86);
    Adicionar(QStringLiteral("Ouvintes - Alterar Praças"), 33);
    Adicionar(QStringLiteral("Ouvintes - Alterar Zonas"), 35);
    Adicionar(QStringLiteral("Ouvintes - Alterar Cidades"), 27);
    Adicionar(QStringLiteral("Ouvintes - Cadastro de Bairros"), 25);
    Adicionar(QStringLiteral("Ouvintes - Cadastro de Banidos"), 26);
    Adicionar(QStringLiteral("Ouvintes - Cadastro de Enquetes"), 28);
    Adicionar(QStringLiteral("Ouvintes - Cadastro de Estoque de Prêmios"), 29);
    Adicionar(QStringLiteral("Ouvintes - Cadastro de Músicas"), 31);
    Adicionar(QStringLiteral("Ouvintes - Cadastro de Ouvintes"), 32);
    Adicionar(QStringLiteral("Ouvintes - Cadastro de Promoções"), 34);
    Adicionar(QStringLiteral("Ouvintes - Realizar Atendimento"), 36);
    Adicionar(QStringLiteral("Ouvintes - Sortear"), 37);
    Adicionar(QStringLiteral("Ouvintes - Sorteios Realizados"), 38);
    Adicionar(QStringLiteral("Ouvintes - Participações Por Atendente"), 39);
    Adicionar(QStringLiteral("Ouvintes - Participações Por Bairro"), 40);
    Adicionar(QStringLiteral("Ouvintes - Participações Por Cidade"), 41);
    Adicionar(QStringLiteral("Ouvintes - Participações Por Hora/Dia/Mês/Ouvinte"), 42);
    Adicionar(QStringLiteral("Ouvintes - Pedido Musical Por Música"), 43);
    Adicionar(QStringLiteral("Ouvintes - Pedido Musical Por Gravadora"), 44);
    Adicionar(QStringLiteral("Ouvintes - Pedido Musical Por Mês"), 45);
    Adicionar(QStringLiteral("Ouvintes - Pedido Musical Por Música Rejeitada"), 46);
    Adicionar(QStringLiteral("Ouvintes - Aniversariantes"), 47);
    Adicionar(QStringLiteral("Ouvintes - Premiados"), 48);
    Adicionar(QStringLiteral("Ouvintes - Perfil dos Ouvintes"), 49);
    Adicionar(QStringLiteral("Ouvintes - Resultado de Enquetes"), 50);
    Adicionar(QStringLiteral("Ouvintes - Consulta de Pessoas"), 14);
    Adicionar(QStringLiteral("Ouvintes - Enviar E-mail Geral"), 51);
    Adicionar(QStringLiteral("Ouvintes - Configuração"), 52);
    Adicionar(QStringLiteral("Ouvintes - Excluir ouvintes do próximo sorteio"), 62);
    Adicionar(QStringLiteral("Ouvintes / Locutor - Alterar Fichas do Locutor"), 30);
    Adicionar(QStringLiteral("Locutor - Consulta de Pessoas"), 13);
    Adicionar(QStringLiteral("Locutor - Visualizar Programação Comercial"), 54);
    Adicionar(QStringLiteral("Jornalismo - Revisar Textos"), 90);
}

const TDireitosLista &TDireito::Lista()
{
    return lista();
}

const Direito *TDireito::Find(int Codigo)
{
    for (const Direito &d : lista())
        if (d.Codigo == Codigo)
            return &d;
    return nullptr;
}

void TDireito::Limpar()
{
    lista().clear();
}

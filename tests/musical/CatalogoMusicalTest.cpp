// The song catalogue through its data modules against the in-process server: registries with
// their messages, CD numbers from the server, execution hours, a song's defaults and checks,
// its groups, the listener desk's registration, the suggested file name, a profile's
// candidates, the songs consult's filters, the multiple edit, and the typed song search (no SQL
// text leaves the client; an unknown field is refused).

#include "CatalogoMusicalFixture.h"

TEST_F(CatalogoMusical, RegistriesKeepTheirMessagesAndANewCdTakesTheServersNextNumber)
{
    // The second "Samba" is posted locally without complaint; the duplicate is reported when the
    // changes are saved. MensagemDeGravar gives an empty string for a save that went through and
    // otherwise the message.
    TDmEstilo estilos;
    novoRegistro(*estilos.cdsEstilo, "DESCRICAO", QStringLiteral("Samba"));
    EXPECT_EQ(MensagemDeGravar(estilos), QString());
    novoRegistro(*estilos.cdsEstilo, "DESCRICAO", QStringLiteral("Samba"));
    EXPECT_EQ(MensagemDeGravar(estilos), QStringLiteral("Estilo já cadastrado!"));
    estilos.cdsEstilo->CancelUpdates();

    // Code 00041 is written directly on the server, behind the data module's back. The next
    // number, 00042, therefore has to be worked out from the server's data and not from a local
    // count.
    servidor->Executar(
        QStringLiteral(
            "INSERT INTO CDS (ID, EMPRESA_ID, CODIGO, INTERPRETE, TITULO) VALUES ('{C41}', ?, '00041', 'Ana', 'Um')"),
        {servidor->Empresa});
    TDMCD cds;
    cds.OpenLookups();
    cds.cdsCD->Append();
    // The number, the registration date and the ID are all filled in by Append, before anything is
    // posted or saved.
    EXPECT_EQ(cds.cdsCD->FieldByName(QStringLiteral("CODIGO")).AsString(), QStringLiteral("00042"));
    EXPECT_EQ(cds.cdsCD->FieldByName(QStringLiteral("DATACADASTRO")).AsDateTime().date(), QDate::currentDate());
    // A GUID in text form has 36 characters, and the two braces make 38.
    EXPECT_EQ(cds.cdsCD->FieldByName(QStringLiteral("ID")).AsString().size(), 38);
    // The suggested number is overwritten with one already taken. Post accepts it, and the refusal
    // comes only with the save.
    cds.cdsCD->FieldByName(QStringLiteral("CODIGO")).SetAsString(QStringLiteral("00041"));
    cds.cdsCD->FieldByName(QStringLiteral("INTERPRETE")).SetAsString(QStringLiteral("Bia"));
    cds.cdsCD->FieldByName(QStringLiteral("TITULO")).SetAsString(QStringLiteral("Dois"));
    cds.cdsCD->Post();
    EXPECT_EQ(MensagemDeGravar(cds), QStringLiteral("CD já cadastrado!"));
    // The refused CD is still pending in the dataset. Dropping it leaves only {C41}, which the
    // deletion below and its record count of 1 depend on.
    cds.cdsCD->CancelUpdates();

    // Deleting a CD asks first; "No" leaves it.
    ASSERT_TRUE(cds.cdsCD->Locate(QStringLiteral("ID"), TVariant(QStringLiteral("{C41}"))));
    QString pergunta;
    ComModal(
        [&] {
            // Answering "No" can end Delete() with EAbort, the silent cancel. It is caught here so
            // that it does not leave the code that opened the dialog.
            try {
                cds.cdsCD->Delete();
            } catch (const EAbort &) {
            }
        },
        [&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            // Inside a lambda a failed ASSERT leaves only the lambda, not the test; here it keeps
            // a null box from being used.
            ASSERT_TRUE(box);
            pergunta = box->text();
            box->button(QMessageBox::No)->click();
        });
    EXPECT_EQ(pergunta, TDMCD::MensagemExclusao());
    EXPECT_EQ(cds.cdsCD->RecordCount(), 1);
}

TEST_F(CatalogoMusical, ExecutionHoursAllowTheHoursMarkedOnTheDaysWeekday)
{
    // Each weekday has a text field of 24 characters, one an hour, where the position is the hour
    // and an X allows it. Monday's text has eight blanks and then XXX, so hours 8, 9 and 10 are
    // allowed, and its last character allows 23.
    THorasExecDM horas;
    horas.OpenLookups();
    horas.cdsHorasExec->Append();
    horas.cdsHorasExec->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Manhã"));
    horas.cdsHorasExec->FieldByName(QStringLiteral("HORASSEG")).SetAsString(QStringLiteral("        XXX            X"));
    // Sunday is filled with 24 blanks, a field that has a value but allows no hour. Tuesday's is
    // left unset to cover the other way of having no marks.
    horas.cdsHorasExec->FieldByName(QStringLiteral("HORASDOM")).SetAsString(QString(24, u' '));
    horas.cdsHorasExec->Post();
    const QString codigo = horas.cdsHorasExec->FieldByName(QStringLiteral("CODIGO")).AsString();
    ASSERT_EQ(MensagemDeGravar(horas), QString());

    // A second data module reads the record back from the server, so the checks do not rest on the
    // first one's local copy.
    THorasExecDM lido;
    lido.OpenLookups();
    // The dates are fixed because the weekday picks the field: 14 December 2026 is a Monday and
    // the 13th a Sunday.
    const QDate segunda(2026, 12, 14);
    const QDate domingo(2026, 12, 13);
    struct Caso
    {
        QString codigo;
        int hora;
        QDate data;
        bool valida;
    } casos[] = {
        {codigo, 9, segunda, true},
        {codigo, 11, segunda, false},
        {codigo, 23, segunda, true},
        {codigo, 9, domingo, false},
        {QString(), 9, domingo, true},
        {QStringLiteral("{NENHUM}"), 3, segunda, true},
        {codigo, 9, QDate(2026, 12, 15), false}, // Tuesday's field is empty
    };
    // An empty code and a code that matches no record both allow every hour tried here, so a song
    // without a valid hours record is not held back. A record that exists with an empty day field
    // refuses the hour instead.
    for (const Caso &c : casos)
        EXPECT_EQ(lido.HoraValida(c.codigo, c.hora, c.data), c.valida)
            << c.hora << " " << c.data.toString().toStdString();
}

TEST_F(CatalogoMusical, ANewSongsDefaultsItsChecksBeforePostingAndItsCdTrack)
{
    TMusicaDM dm;
    // The exact count makes the test fail when a field is added to or removed from the song
    // dataset, so this number has to be changed along with it.
    EXPECT_EQ(dm.cdsMusica->FieldCount(), 45);
    EXPECT_EQ(dm.cdsMusica->FieldByName(QStringLiteral("INTERVALO")).DisplayLabel(),
              QStringLiteral("Intervalo Mínimo de Execução"));
    dm.cdsMusica->OpenEmpty();
    dm.cdsMusica->Append();
    TQueryDataSet &m = *dm.cdsMusica;
    // These values are there right after Append, before the test has set any field.
    for (const auto &[campo, valor] :
         {std::pair{"DISPONIVEL", "1"}, std::pair{"GRAVADA", "0"}, std::pair{"CADASTRO_OUVINTES", "0"},
          std::pair{"DISPONIVEL_PEDIDO_MUSICAL", "1"}, std::pair{"EXCLUIDA", "0"}, std::pair{"TEMPO", "0"}})
        EXPECT_EQ(m.FieldByName(QString::fromLatin1(campo)).AsString(), QString::fromLatin1(valor)) << campo;
    EXPECT_FALSE(m.FieldByName(QStringLiteral("CADASTRADO_EM")).IsNull());
    m.FieldByName(QStringLiteral("INTERPRETE")).SetAsString(QStringLiteral("Ana"));
    m.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Um"));
    m.FieldByName(QStringLiteral("TEMPO")).SetText(QStringLiteral("00:03:30"));
    // Durations are stored in units of which the fixture sets 30 a second: 3 min 30 s is 210 s,
    // and 210 * 30 = 6300. The display adds the remaining units as a last pair of digits, here
    // .00.
    EXPECT_EQ(m.FieldByName(QStringLiteral("TEMPO")).AsInteger(), 210 * 30);
    EXPECT_EQ(m.FieldByName(QStringLiteral("TEMPO")).DisplayText(), QStringLiteral("00:03:30.00"));
    // The negative time is refused by Post itself, before any save. The new song stays open for
    // editing, so the lines below correct the same record.
    m.FieldByName(QStringLiteral("TEMPO")).SetAsInteger(-1);
    EXPECT_EQ(MensagemDePost(m), QStringLiteral("Tempo inválido!"));
    // A track without a CD is dropped.
    m.FieldByName(QStringLiteral("TEMPO")).SetAsInteger(6300);
    m.FieldByName(QStringLiteral("FAIXACD")).SetAsString(QStringLiteral("01-02"));
    // Post clears the track without raising an error: no CD was set for this song, and a track has
    // meaning only within one.
    m.Post();
    EXPECT_TRUE(m.FieldByName(QStringLiteral("FAIXACD")).IsNull());
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT TEMPO FROM MUSICAS")).toInt(), 6300);

    // The generator, the import and the multiple edit post without those checks.
    dm.FAtualizarAutomacao = false;
    // With FAtualizarAutomacao off, Post lets the same -1 through that it refused above, so only
    // the server's own check still stands in the way when saving.
    m.Edit();
    m.FieldByName(QStringLiteral("TEMPO")).SetAsInteger(-1);
    EXPECT_EQ(MensagemDePost(m), QString());
    // ... and the server refuses what no client should store.
    EXPECT_EQ(MensagemDeGravar(dm), QStringLiteral("Tempo inválido!"));
    // The refused change is still pending, so it is dropped before the module is destroyed.
    m.CancelUpdates();
}

TEST_F(CatalogoMusical, GroupsOfASongMoveBetweenTheListsAndAreStoredWithIt)
{
    // The groups are saved first so that the song's module, which reads them from the server, can
    // offer them.
    TDMGrupoMusical grupos;
    const QString rock = novoRegistro(*grupos.cdsGrupoMusical, "DESCRICAO", QStringLiteral("Rock"));
    const QString mpb = novoRegistro(*grupos.cdsGrupoMusical, "DESCRICAO", QStringLiteral("MPB"));
    ASSERT_EQ(MensagemDeGravar(grupos), QString());

    TMusicaDM dm;
    novaMusica(dm, QStringLiteral("Ana"), QStringLiteral("Um"));
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    // The song is already saved when its groups are opened. With nothing linked yet, both groups
    // appear as available.
    dm.AbrirGrupos();
    ASSERT_TRUE(dm.GruposAbertos());
    EXPECT_EQ(dm.cdsGruposDisponiveis->RecordCount(), 2);
    // AdicionarGrupo works on the current record of the available list, so the cursor has to be
    // placed on Rock first.
    ASSERT_TRUE(dm.cdsGruposDisponiveis->Locate(QStringLiteral("CODIGO"), TVariant(rock)));
    dm.AdicionarGrupo();
    EXPECT_EQ(dm.cdsGruposDisponiveis->RecordCount(), 1);
    EXPECT_EQ(dm.cdsGruposMusica->FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("Rock"));
    // The same group again, from a list that still showed it.
    dm.cdsGruposDisponiveis->Append();
    // A row for Rock is put back by hand to imitate a stale list. AdicionarGrupo must therefore
    // check the groups already linked and not trust the available list.
    dm.cdsGruposDisponiveis->FieldByName(QStringLiteral("CODIGO")).SetAsString(rock);
    dm.cdsGruposDisponiveis->Post();
    try {
        dm.AdicionarGrupo();
        ADD_FAILURE() << "a group was linked twice";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Este grupo já foi adicionando"));
    }
    // The hand-made row is still the current one and is removed here, leaving only MPB available.
    // The count of 2 after RemoverGrupo depends on it.
    dm.cdsGruposDisponiveis->Delete();
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    // The value is trimmed before comparing, so trailing blanks from the column do not matter.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT GRUPO FROM MUSICASGRUPO")).toString().trimmed(), rock);

    // Removing puts it back among the available ones.
    dm.RemoverGrupo();
    EXPECT_EQ(dm.cdsGruposDisponiveis->RecordCount(), 2);
    // An existing song skips a linked group; both are linked once.
    dm.AdicionarGruposMusicas(rock + u',' + mpb + u',' + mpb);
    // The list passed in was Rock, MPB, MPB, and the repeated code adds nothing, which leaves two
    // links.
    EXPECT_EQ(dm.cdsGruposMusica->RecordCount(), 2);
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    // No save was asked for between unlinking Rock and linking it again, so the save above has to
    // cope with both changes to the same pair.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM MUSICASGRUPO")).toInt(), 2);
}

TEST_F(CatalogoMusical, TheListenerDeskRegistersASongOnceAndTheFileNameComesFromTheGenerator)
{
    TDMGrupoMusical grupos;
    const QString pedidos = novoRegistro(*grupos.cdsGrupoMusical, "DESCRICAO", QStringLiteral("Pedidos"));
    ASSERT_EQ(MensagemDeGravar(grupos), QString());
    // Songs registered by the listener desk are put in the group named by this setting, so it must
    // point to a group that exists.
    GetParamManager().SetParamValue(QStringLiteral("GRUPO_MUSICAS_OUVINTES"), pedidos);
    // A listener-desk user without the catalogue right.
    servidor->Entrar(QStringLiteral("lia"), QStringLiteral("l1a"));
    // The session now belongs to "lia", who has no catalogue right, so CadastrarMusicaOuvintes has
    // to work without it.
    TMusicaDM dm;
    const QString primeiro = dm.CadastrarMusicaOuvintes(QStringLiteral("Ana"), QStringLiteral("Pedida"));
    ASSERT_EQ(primeiro.size(), 38);
    // Asking for the same artist and name again returns the first song's code and creates no
    // second row, which the count below confirms on the server.
    EXPECT_EQ(dm.CadastrarMusicaOuvintes(QStringLiteral("Ana"), QStringLiteral("Pedida")), primeiro);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM MUSICAS WHERE CADASTRO_OUVINTES = '1'")).toInt(),
              1);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT GRUPO FROM MUSICASGRUPO")).toString().trimmed(), pedidos);

    // The default user comes back for the rest of the test, which changes settings and asks for
    // file names.
    servidor->Entrar();
    GetParamManager().SetParamValue(QStringLiteral("PREFIXO_MUSICA"), QStringLiteral("M"));
    // The generator holds the last number used, so 6 makes the next one 7, padded to four digits
    // after the prefix: M0007. With 12344 the next is 12345, which is longer than four digits and
    // is kept whole.
    servidor->Executar(QStringLiteral("UPDATE GENERATORS SET VALUE = 6 WHERE NAME = 'MUSICAS_GEN'"));
    EXPECT_EQ(dm.NomeSugerido(), QStringLiteral("M0007"));
    servidor->Executar(QStringLiteral("UPDATE GENERATORS SET VALUE = 12344 WHERE NAME = 'MUSICAS_GEN'"));
    EXPECT_EQ(dm.NomeSugerido(), QStringLiteral("M12345"));
}

TEST_F(CatalogoMusical, AProfilesCandidatesAreTypedConditionsAndNamedFilters)
{
    TDMPerfilMusical perfis;
    perfis.OpenLookups();
    TQueryDataSet &p = *perfis.cdsPerfilMusica;
    p.Append();
    // Append fills in the company and sets the three flags to "0", so a new profile starts without
    // those restrictions.
    EXPECT_EQ(p.FieldByName(QStringLiteral("EMPRESA_ID")).AsString(), servidor->Empresa);
    for (const char *flag : {"GRAVADAS", "LISTA_TRABALHO", "IGNORARCHOQUE"})
        EXPECT_EQ(p.FieldByName(QString::fromLatin1(flag)).AsString(), QStringLiteral("0"));
    p.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Todas"));
    using C = TCondicaoMusica;
    // These two conditions are in both lists compared below, whatever else the profile asks for.
    const std::vector<C> sempre = {{QStringLiteral("DISPONIVEL"), qcEqual, QStringLiteral("1")},
                                   {QStringLiteral("EXCLUIDA"), qcEqual, QStringLiteral("0")}};
    // Every filter empty: schedulable and not deleted only.
    EXPECT_EQ(perfis.CondicoesCandidatas(QString()).condicoes, sempre);
    // Years from 1990 without an end; a rhythm end of 0 is no bound.
    p.FieldByName(QStringLiteral("ANOINI")).SetAsString(QStringLiteral("1990"));
    p.FieldByName(QStringLiteral("RITMOINI")).SetAsInteger(3);
    p.FieldByName(QStringLiteral("RITMOFIM")).SetAsInteger(0);
    p.FieldByName(QStringLiteral("GRAVADAS")).SetAsString(QStringLiteral("1"));
    // The vectors are compared element by element, so the order of the conditions counts as well.
    // The recorded flag turns into "ARQUIVO is not null", and neither the rhythm end of 0 nor the
    // missing last year adds a condition.
    const std::vector<C> faixa = {{QStringLiteral("RITMO"), qcMajorOrEqual, QStringLiteral("3")},
                                  {QStringLiteral("ANO"), qcMajorOrEqual, QStringLiteral("1990")},
                                  sempre[0],
                                  {QStringLiteral("ARQUIVO"), qcIsNotNull, QString()},
                                  sempre[1]};
    EXPECT_EQ(perfis.CondicoesCandidatas(QString()).condicoes, faixa);
    // A work-list profile needs the list of the generation run.
    p.FieldByName(QStringLiteral("LISTA_TRABALHO")).SetAsString(QStringLiteral("1"));
    try {
        // An empty list code together with the work-list flag must raise the error; reaching the
        // next line is the failure.
        perfis.CondicoesCandidatas(QString());
        ADD_FAILURE() << "a work-list profile ran without its list";
    } catch (const EValidationError &e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("Este perfil requer uma lista de trabalho só disponível durante a geração da programação!"));
    }
    // Once the list is given, it is handed on in a field of its own next to the conditions.
    EXPECT_EQ(perfis.CondicoesCandidatas(QStringLiteral("{L}")).listaTrabalho, QStringLiteral("{L}"));

    // Against the server: a group profile finds the group's schedulable songs.
    TDMGrupoMusical grupos;
    const QString rock = novoRegistro(*grupos.cdsGrupoMusical, "DESCRICAO", QStringLiteral("Rock"));
    ASSERT_EQ(MensagemDeGravar(grupos), QString());
    TMusicaDM dm;
    // novaMusica leaves the new song as the current record, which is why its code can be read here
    // and the third song edited further down.
    novaMusica(dm, QStringLiteral("Ana"), QStringLiteral("No grupo"));
    const QString noGrupo = dm.cdsMusica->FieldByName(QStringLiteral("CODIGO")).AsString();
    novaMusica(dm, QStringLiteral("Ana"), QStringLiteral("Fora"));
    novaMusica(dm, QStringLiteral("Ana"), QStringLiteral("No grupo, não programável"));
    dm.cdsMusica->Edit();
    dm.cdsMusica->FieldByName(QStringLiteral("DISPONIVEL")).SetAsString(QStringLiteral("0"));
    dm.cdsMusica->Post();
    const QString naoProgramavel = dm.cdsMusica->FieldByName(QStringLiteral("CODIGO")).AsString();
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    // Two songs join the group but only one is schedulable, while "Fora" is schedulable but
    // outside it. The search must apply both conditions to find just "No grupo".
    for (const QString &musica : {noGrupo, naoProgramavel})
        servidor->Executar(QStringLiteral("INSERT INTO MUSICASGRUPO (GRUPO, MUSICA, EMPRESA_ID) VALUES (?, ?, ?)"),
                           {rock, musica, servidor->Empresa});
    // The unfinished work-list profile is discarded and a new one started. It is never saved here:
    // the search takes its filters from the record still being edited.
    p.Cancel();
    p.Append();
    p.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Rock"));
    p.FieldByName(QStringLiteral("GRUPO")).SetAsString(rock);
    // Earlier reads are forgotten, so that the last recorded one belongs to the profile's search.
    gravador.leituras.clear();
    dm.CarregarMusicasPerfil(perfis, QString());
    EXPECT_EQ(nomes(*dm.cdsMusica), QStringList{QStringLiteral("No grupo")});
    ASSERT_FALSE(gravador.leituras.empty());
    // The conditions have to travel as typed data, so the text sent along with the read must not
    // contain an SQL statement.
    EXPECT_FALSE(gravador.leituras.back().ownerData.contains(QStringLiteral("SELECT"), Qt::CaseInsensitive));
    p.Cancel();
}

TEST_F(CatalogoMusical, TheNineConsultFiltersAgainstTheServer)
{
    TDmGravadora gravadoras;
    const QString sony = novoRegistro(*gravadoras.cdsGravadora, "NOME", QStringLiteral("Sony"));
    ASSERT_EQ(MensagemDeGravar(gravadoras), QString());
    TDmEstilo estilos;
    const QString samba = novoRegistro(*estilos.cdsEstilo, "DESCRICAO", QStringLiteral("Samba"));
    ASSERT_EQ(MensagemDeGravar(estilos), QString());
    TDmOrigem origens;
    const QString nacional = novoRegistro(*origens.cdsOrigem, "DESCRICAO", QStringLiteral("Nacional"));
    ASSERT_EQ(MensagemDeGravar(origens), QString());
    TDMGrupoMusical grupos;
    const QString rock = novoRegistro(*grupos.cdsGrupoMusical, "DESCRICAO", QStringLiteral("Rock"));
    ASSERT_EQ(MensagemDeGravar(grupos), QString());

    TMusicaDM dm;
    // Creates a song, reopens it to set the extra fields and returns its code. Fields not listed
    // keep the defaults of a new song, such as schedulable and not deleted.
    const auto musica = [&](const char *nome, std::initializer_list<std::pair<const char *, TVariant>> valores) {
        novaMusica(dm, QStringLiteral("Ana"), QString::fromUtf8(nome));
        dm.cdsMusica->Edit();
        for (const auto &[campo, valor] : valores)
            dm.cdsMusica->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        dm.cdsMusica->Post();
        return dm.cdsMusica->FieldByName(QStringLiteral("CODIGO")).AsString();
    };
    musica("A", {{"ANO", TVariant("1985")},
                 {"RITMO", TVariant(2)},
                 {"GRAVADORA", TVariant(sony)},
                 {"ARQUIVO", TVariant("a.mp3")}});
    // B has an empty file name while C has none at all. Both must count as not recorded, whichever
    // way the absence is stored.
    const QString b = musica("B", {{"ANO", TVariant("1995")},
                                   {"RITMO", TVariant(5)},
                                   {"ESTILO", TVariant(samba)},
                                   {"ARQUIVO", TVariant(QString(QLatin1String("")))}});
    musica("C", {{"ANO", TVariant("2005")},
                 {"RITMO", TVariant(8)},
                 {"ORIGEM", TVariant(nacional)},
                 {"DISPONIVEL", TVariant("0")},
                 {"CADASTRO_OUVINTES", TVariant("1")}});
    // D is the only deleted song. It is expected in the "deleted" case alone, so the other cases
    // also prove that deleted songs are left out by default.
    musica("D", {{"EXCLUIDA", TVariant("1")}});
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    // Only B is linked to the group, and the link is inserted after the songs are saved so that it
    // refers to a stored song.
    servidor->Executar(QStringLiteral("INSERT INTO MUSICASGRUPO (GRUPO, MUSICA, EMPRESA_ID) VALUES (?, ?, ?)"),
                       {rock, b, servidor->Empresa});

    using F = TFiltrosMusica;
    // A filter left unset does not restrict: C, a listener song that is not schedulable, still
    // appears in the rhythm case. Setting the listener filter to false is different, as it then
    // excludes C.
    struct Caso
    {
        const char *nome;
        std::function<void(F &)> preparar;
        QStringList esperadas;
    } casos[] = {
        {"listener songs", [](F &f) { f.cadastradasOuvintes = true; }, {"C"}},
        {"not listener songs", [](F &f) { f.cadastradasOuvintes = false; }, {"A", "B"}},
        {"years",
         [](F &f) {
             // Of the years 1985, 1995 and 2005, only B's 1995 lies between these bounds.
             f.anoInicio = QStringLiteral("1990");
             f.anoFim = QStringLiteral("2000");
         },
         {"B"}},
        {"rhythms", [](F &f) { f.ritmoInicio = 5; }, {"B", "C"}},
        {"label", [&](F &f) { f.gravadora = sony; }, {"A"}},
        {"group", [&](F &f) { f.grupo = rock; }, {"B"}},
        {"style and origin",
         [&](F &f) {
             // B has the style and C has the origin, but no song has both. The empty result shows
             // that filters are combined with AND.
             f.estilo = samba;
             f.origem = nacional;
         },
         {}},
        {"schedulable no", [](F &f) { f.programaveis = F::Nao; }, {"C"}},
        {"recorded yes", [](F &f) { f.gravadas = F::Sim; }, {"A"}},
        {"recorded no: an empty file name too", [](F &f) { f.gravadas = F::Nao; }, {"B", "C"}},
        {"deleted", [](F &f) { f.excluidas = true; }, {"D"}},
    };
    for (const Caso &c : casos) {
        F filtros;
        c.preparar(filtros);
        // The same dataset serves every case, so the conditions and parameters of the previous one
        // are cleared first; otherwise the filters would pile up.
        dm.cdsMusica->Close();
        dm.cdsMusica->ClearConditions();
        dm.cdsMusica->ClearParams();
        AplicarFiltrosMusica(dm, filtros);
        dm.cdsMusica->Open();
        // nomes() sorts the names, so the comparison does not depend on the order in which the
        // server returns the songs.
        EXPECT_EQ(nomes(*dm.cdsMusica), c.esperadas) << c.nome;
    }
}

TEST_F(CatalogoMusical, TheMultipleEditWritesEverySongAndGivesTheValidationBack)
{
    TDMGrupoMusical grupos;
    const QString rock = novoRegistro(*grupos.cdsGrupoMusical, "DESCRICAO", QStringLiteral("Rock"));
    ASSERT_EQ(MensagemDeGravar(grupos), QString());
    TMusicaDM dm;
    const QString a = novaMusica(dm, QStringLiteral("Ana"), QStringLiteral("A"));
    const QString b = novaMusica(dm, QStringLiteral("Bia"), QStringLiteral("B"));
    // C is the control: it is saved with the others but its code is not passed to the edit, so its
    // rhythm must still be empty at the end.
    novaMusica(dm, QStringLiteral("Caio"), QStringLiteral("C"));
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    // Only A belongs to a group, which gives RemoverGruposMusicais something to remove.
    servidor->Executar(QStringLiteral("INSERT INTO MUSICASGRUPO (GRUPO, MUSICA, EMPRESA_ID) VALUES (?, ?, ?)"),
                       {rock, a, servidor->Empresa});

    TMusicaParam param;
    param.Ritmo = 7;
    param.IntervaloExecucao = 53;
    param.Programavel = QStringLiteral("0");
    param.RemoverGruposMusicais = true; // and no group ticked: the songs end without groups
    EXPECT_EQ(EditarMusicas(dm, {a, b}, param), 0);
    // The multiple edit posts with the checks off and has to turn them on again, or later edits in
    // the same module would go unchecked.
    EXPECT_TRUE(dm.FAtualizarAutomacao);
    // Counting rows with all three values at once shows that each of the two songs received the
    // whole set.
    EXPECT_EQ(servidor
                  ->Escalar(QStringLiteral(
                      "SELECT COUNT(*) FROM MUSICAS WHERE RITMO = 7 AND INTERVALO = 53 AND DISPONIVEL = '0'"))
                  .toInt(),
              2);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM MUSICASGRUPO")).toInt(), 0);
    EXPECT_TRUE(servidor->Escalar(QStringLiteral("SELECT RITMO FROM MUSICAS WHERE NOME = 'C'")).isNull());
}

TEST_F(CatalogoMusical, TheSongSearchSendsTypedValuesAndAnUnknownFieldIsRefused)
{
    TMusicaDM musicas;
    // The names are picked to go wrong if text were pasted into SQL or used as a pattern: one has
    // an apostrophe and a percent sign, and the other resembles it.
    novaMusica(musicas, QStringLiteral("Caio d'Ávila"), QStringLiteral("100% Amor"));
    novaMusica(musicas, QStringLiteral("Bia"), QStringLiteral("1000 Amores"));
    ASSERT_EQ(MensagemDeGravar(musicas), QString());

    TDmBuscaMusicaMusicalDataClient busca;
    // The percent sign must be taken literally. As a wildcard, "0%" would also find "1000 Amores",
    // but only "100% Amor" contains that text. The blanks around it are trimmed before sending.
    busca.FConteudoDigitado = QStringLiteral(" 0% ");
    busca.FTipoDePesquisa = tpNomeMusica;
    // Cleared so that the search can be shown to cause exactly one read.
    gravador.leituras.clear();
    busca.Executar();
    ASSERT_EQ(busca.cdsBuscarMusica->RecordCount(), 1);
    EXPECT_EQ(busca.cdsBuscarMusica->FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("100% Amor"));
    ASSERT_EQ(gravador.leituras.size(), 1u);
    // This refers to an element inside the recorder's vector, which the next search may
    // reallocate, so it is used only before that.
    const auto &lida = gravador.leituras.front();
    EXPECT_EQ(lida.provider, QStringLiteral("dspBuscaMusica"));
    EXPECT_EQ(lida.ownerData, QString()) << "no SQL text on the wire";
    EXPECT_EQ(lida.params.FindParam(QStringLiteral("PTEXTO"))->AsString(), QStringLiteral("0%"));
    EXPECT_EQ(lida.params.FindParam(QStringLiteral("PCAMPO"))->AsString(), QStringLiteral("NOME"));

    // Lower case without the accent still finds "Caio d'Ávila", and the apostrophe is plain text
    // in a parameter.
    busca.FConteudoDigitado = QStringLiteral("d'avila");
    busca.FTipoDePesquisa = tpInterprete;
    busca.Executar();
    EXPECT_EQ(busca.cdsBuscarMusica->RecordCount(), 1);

    // A field the search does not know, as a client that builds its own request would send it.
    busca.cdsBuscarMusica->Close();
    // The field parameter is set directly, going round FTipoDePesquisa. ARQUIVO is a real column
    // of the songs, so the search has to check the name against the fields it accepts, not just
    // against the table.
    busca.cdsBuscarMusica->Params().ParamByName(QStringLiteral("PCAMPO")).SetValue(TVariant(QStringLiteral("ARQUIVO")));
    try {
        busca.cdsBuscarMusica->Open();
        ADD_FAILURE() << "an unknown field was searched";
    } catch (const EError &e) {
        // Only part of the message is compared, as more text may surround the refusal by the time
        // it reaches the client.
        EXPECT_TRUE(e.message().contains(QStringLiteral("Campo de pesquisa desconhecido: ARQUIVO")))
            << e.message().toStdString();
    }
}

#pragma once

// TQueryDataSet is the client data set behind every grid, edit form and data module. On top of
// the provider protocol it builds the WHERE text of its requests on the client (AddCondition,
// groups, IN lists, free-text search) and sends it as the request's owner data; gives new
// records client-made GUID keys; drives its details (fetched per master, or all at once and
// filtered on the client); keeps soft-deleted records read-only; checks rights, required fields,
// dates and lookups before a post; copies lookup descriptions; filters loaded rows; and holds
// named views of its fields with summaries.
//
//   ds.Close();
//   ds.ClearConditions();
//   ds.AddCondition("NOME", qcContaining, TVariant(texto));
//   ds.AddCondition("DATA", qcBetween, {inicio, fim});
//   ds.Open();                        // OwnerData: "(#NOME# LIKE '%ANA%') AND (...)"

#include "ClientDataSet.h"

#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <set>

class TQueryDataSet;

enum TQueryCondition {
    qcEqual,
    qcNotEqual,
    qcMajor,
    qcLess,
    qcMajorOrEqual,
    qcLessOrEqual,
    qcBetween,
    qcContaining,
    qcLike,
    qcIsNull,
    qcIsNotNull,
    qcIn,
    qcAuto
};
enum TQueryOperator { qoAND, qoOR };
enum TFilterCondition {
    fcEqual,
    fcNotEqual,
    fcMajor,
    fcLess,
    fcMajorOrEqual,
    fcLessOrEqual,
    fcLike,
    fcIsNull,
    fcIsNotNull
};

// The connection's apply of several data sets in one call (see TProviderConnection).
class IClientConnection
{
public:
    static constexpr const char *IID = "{AB4DE9F1-2C7A-4C06-A4C7-FB4F69C8F3D7}";
    virtual ~IClientConnection() = default;
    virtual int ApplyCDS(const QList<TQueryDataSet *> &dataSets, int maxErrors) = 0;
};

// The rights checker the session registers once feature modules supply permission ids.
class IAutorizacao
{
public:
    static constexpr const char *IID = "{7F7CDDE1-CC17-4D26-B502-DCC6D431E888}";
    virtual ~IAutorizacao() = default;
    virtual bool HasPermission(const QString &permissionId, const QString &empresaId) = 0;
    virtual void CheckPermission(const QString &permissionId, const QString &empresaId) = 0;
};

// What the data sets find through the client core's service registry; the core fills these at
// start-up. Unset entries: no logging, apply through the data set's own provider, and no
// rights checker ("Interface ... não registrada." once a permission id is set).
struct TDataSetServices
{
    std::function<IClientConnection *()> clientConnection;
    std::function<IAutorizacao *()> autorizacao;
    std::function<void(const QString &message)> log;
};

struct TLookupItem
{
    TField *ForeignKeyField = nullptr;
    TField *FieldToUpdate = nullptr;
    TField *LookupResultField = nullptr;
    std::function<bool()> Condition;
};

class TQueryDataSetView
{
public:
    explicit TQueryDataSetView(QString name) : m_name(std::move(name)) {}
    const QString &Name() const { return m_name; }
    const std::vector<TField *> &Fields() const { return m_fields; }
    const std::map<TField *, TSummaryKind> &Summaries() const { return m_summaries; }
    void Add(TField *field) { m_fields.push_back(field); }
    void AddSummaries(const std::vector<TField *> &fields, TSummaryKind kind)
    {
        for (TField *f : fields)
            m_summaries[f] = kind;
    }
    // The footer text of a field's summary with "%1" for the value ("%1 registro(s)"); the
    // grid's own wording when none is set.
    void SetSummaryFormat(TField *field, const QString &format) { m_summaryFormats[field] = format; }
    const std::map<TField *, QString> &SummaryFormats() const { return m_summaryFormats; }

private:
    QString m_name;
    std::vector<TField *> m_fields;
    std::map<TField *, TSummaryKind> m_summaries;
    std::map<TField *, QString> m_summaryFormats;
};

class TQueryDataSet : public TClientDataSet
{
    Q_OBJECT

public:
    // Free-text searches are cut at this many words and characters, so that one search cannot
    // send the server an unbounded chain of LIKE tests.
    static constexpr int MaxSearchWords = 10;
    static constexpr int MaxSearchLength = 200;
    // IN lists are split into groups of this many literals plus one.
    static constexpr int InGroupLimit = 1500;

    explicit TQueryDataSet(QObject *parent = nullptr);
    ~TQueryDataSet() override;

    static void SetServices(TDataSetServices services);
    static const TDataSetServices &Services();

    // ---- WHERE builder ----
    QString Where() const { return m_where; }
    TQueryOperator DefaultOperator = qoAND;
    bool InGroupOperation() const { return m_inGroup; }
    void AddCondition(const QString &ACondition);
    void AddCondition(TField &Field, TQueryCondition Condition, const TVariant &Value, bool SkipIfEmptyValue = true);
    void AddCondition(const QString &FieldName, TQueryCondition Condition, const TVariant &Value,
                      bool SkipIfEmptyValue = true);
    // qcBetween takes its two values here.
    void AddCondition(TField &Field, TQueryCondition Condition, const std::vector<TVariant> &Values,
                      bool SkipIfEmptyValue = true);
    void AddCondition(const QString &FieldName, TQueryCondition Condition, const std::vector<TVariant> &Values,
                      bool SkipIfEmptyValue = true);
    void AddCondition(TField &Field, TQueryCondition Condition); // qcIsNull, qcIsNotNull
    void AddCondition(const QString &FieldName, TQueryCondition Condition);
    void AddCondition(TField &Field, const QStringList &Values, bool SkipIfEmptyValue = true);
    void AddCondition(TField &Field, TDataSet &ADataSet, TField &AField, bool SkipIfEmptyValue = true);
    void StartGroupConditions();
    void EndGroupConditions();
    void ClearConditions();
    void AddConditionForAllFields(const QString &Texto);
    void SearchAllFields(const QString &Texto);
    void DefinirCamposNaoPesquisaveis(const std::vector<TField *> &Campos);
    std::vector<TField *> CamposPesquisaveis() const;

    // The SQL literal of a value's text for a field (none when it does not convert), and the
    // literal of the client-filter form.
    std::optional<QString> SqlLiteral(const TField &field, const QString &text, bool dateLike) const;
    std::optional<QString> FilterLiteral(const TField &field, const QString &text) const;
    static QString ValueText(const TVariant &value);

    // ---- requests ----
    bool OfflineMode = false;
    bool LogAtivo = false;
    void OpenEmpty();
    void ReOpen();
    void GetRecordsByField(TField &Field, const TVariant &Value);
    bool TryGetRecordByPK(const TVariant &Value);
    void GetRecordByPK(const TVariant &Value);
    void ClearParams() { Params().ClearValues(); }
    bool CanRefresh() const;
    bool OpenedEmpty() const { return m_openedEmpty; }
    int ApplyUpdates(int MaxErrors) override;
    bool DeveIncluirBlobsNoDelta() const;
    void AddErrorMessage(const QString &Erro, const QString &Mensagem, TField *AField = nullptr);
    QString GetErrorMessage(const QString &Erro) const;
    TField *GetErrorField(const QString &Erro) const;
    QString ReconcileMessage;
    void CloneCursor(TQueryDataSet &Source, bool Reset, bool KeepSettings = false);
    QStringList KeyFieldNames() const override;

    // ---- keys and master/detail ----
    TField *PKField() const { return m_pkField; }
    void SetPKField(TField *field);
    void SetPKField(const QString &fieldName) { SetPKField(&FieldByName(fieldName)); }
    bool LocateRecordByPk(const QString &ID);
    void FindRecordByPK(const QString &ID);
    TQueryDataSet *Master() const { return m_master; }
    TField *ForeignKeyField() const { return m_foreignKeyField; }
    QString ForeignKeyParam() const { return m_foreignKeyParam; }
    void AddDetail(TQueryDataSet &Detail, TField *FKField = nullptr);
    void AddDetail(TQueryDataSet &Detail, const QString &FKParam);
    void RemoveDetail(TQueryDataSet &ADetail);
    int DetailsCount() const { return int(m_details.size()); }
    TQueryDataSet &GetDetail(int Index) const;
    void FetchDetail(TQueryDataSet &ADetail);
    void FetchDetails();
    void FetchDetails(const QList<TQueryDataSet *> &ADetails);
    void FetchAllDetails(bool AFilterDetails);
    void FetchAllDetails(const QList<TQueryDataSet *> &ADetails, bool AFilterDetails);
    void CloseDetails();
    bool FilterDetails() const { return m_filterDetails; }
    void SetFilterDetails(bool value);
    TNotifyEvent OnMasterBeforePost;

    // ---- soft delete, rights, editing ----
    TField *ExcluidoField() const { return m_excluidoField; }
    void SetExcluidoField(TField *field);
    TVariant ValorRegistroExcluido = TVariant(QStringLiteral("1"));
    TVariant ValorRegistroAtivo = TVariant(QStringLiteral("0"));
    TField *EmpresaField = nullptr;
    QString PermissaoEdicaoID;
    QString PermissaoExclusaoID;
    QString PermissaoRestauracaoID;
    void MarcarRegistroComoExcluido();
    void MarcarRegistroComoAtivo();
    void PostOrCancel();
    bool Modificado();
    std::function<void(bool &IsModified)> OnCheckModified;
    void CheckBrowseMode() override;
    void Cancel() override;

    // ---- lookups ----
    void AddLookup(TField &ForeignKeyField, TField &FieldToUpdate, TField &LookupResultField,
                   std::function<bool()> Condition = {});
    const std::vector<TLookupItem> &LookupItems() const { return m_lookups; }

    // ---- client filters ----
    using TDataSet::SetFilter;
    void AddFilter(TField &Field, TFilterCondition Condition, TQueryOperator FilterOperator = qoAND);
    void AddFilter(TField &Field, TFilterCondition Condition, const TVariant &Value,
                   TQueryOperator FilterOperator = qoAND);
    void SetFilter(TField &Field, TFilterCondition Condition);
    void SetFilter(TField &Field, TFilterCondition Condition, const TVariant &Value);
    void StartGroupFilter(TQueryOperator FilterOperator);
    void EndGroupFilter();
    void FilterByList(TField &FieldToFilter, const QStringList &Values);
    void FilterByKeyList(const QStringList &KeyList);
    void FilterByFieldValues(TField &FieldToFilter, TField &FieldToGetValues);
    void SetFiltered(bool filtered) override;

    // ---- views ----
    TQueryDataSetView &CreateView(const QString &AViewName, bool SetView = true);
    TQueryDataSetView &CreateView(const QString &AViewName, const std::vector<TField *> &Fields, bool SetView = true);
    TQueryDataSetView &CriarViewPadrao();
    TQueryDataSetView &GetView(int Index) const;
    TQueryDataSetView &GetViewByName(const QString &AViewName) const;
    TQueryDataSetView &CurrentView();
    void SetCurrentView(TQueryDataSetView *view) { m_currentView = view; }
    void ClearViews();
    QStringList ViewList() const;

protected:
    void DoBeforeOpen() override;
    void DoAfterClose() override;
    void DoAfterScroll() override;
    void DoBeforePost() override;
    void DoBeforeDelete() override;
    void DoOnNewRecord() override;
    void DoBeforeGetRecords(QString &ownerData) override;
    void DoAfterGetRecords() override;
    void OpenCursor() override;
    bool AcceptRecord() override;

private:
    void joinCondition(const QString &text);
    void addGeneral(TField &Field, TQueryCondition Condition, const TVariant &V1, const TVariant &V2,
                    bool SkipIfEmptyValue);
    QString containingText(const QString &column, const QString &value) const;
    void addInLiterals(TField &Field, std::vector<QString> literals, bool dateLike);
    bool isDateLike(const TField &field, const QString &text) const;
    QString columnOf(const TField &field) const;

    IAutorizacao &autorizacao() const;
    void checkPermission(const QString &id, const QString &empresa) const;
    void filterDetails();
    void removeDetailsUnsavedRows(const TVariant &key);
    bool fieldChanged(TField &field) const;
    void applySoftDeleteRules();
    void onLookupKeyChanged(TField &key);
    void appendFilter(const QString &text, TQueryOperator op);
    void validateDates();

    QString m_where;
    int m_filterGroupDepth = 0;
    bool m_inGroup = false;
    bool m_firstInGroup = false;
    std::vector<std::pair<qsizetype, bool>> m_groupStarts; // Where length and flag before each group
    bool m_openedEmpty = false;
    std::vector<TField *> m_camposNaoPesquisaveis;
    struct ErrorMessage
    {
        QString name;
        QString message;
        TField *field;
    };
    std::vector<ErrorMessage> m_errorMessages;

    TField *m_pkField = nullptr;
    TQueryDataSet *m_master = nullptr;
    std::vector<TQueryDataSet *> m_details;
    TField *m_foreignKeyField = nullptr;
    QString m_foreignKeyParam;
    bool m_filterDetails = false;
    TField *m_excluidoField = nullptr;
    std::vector<TLookupItem> m_lookups;
    TField *m_keyFilterField = nullptr;
    std::set<QString> m_keyFilterValues; // case-folded
    std::vector<std::unique_ptr<TQueryDataSetView>> m_views;
    TQueryDataSetView *m_currentView = nullptr;
};

// The default apply of several data sets in one call over a provider: collects every changed
// data set with its details (masters first, each once, offline ones left out), sends all deltas
// in one ApplyDeltas, and either merges all (no error anywhere) or reconciles only the data sets
// with errors and leaves every other change pending.
class TProviderConnection : public IClientConnection
{
public:
    explicit TProviderConnection(IDataSetProvider &provider) : m_provider(provider) {}
    int ApplyCDS(const QList<TQueryDataSet *> &dataSets, int maxErrors) override;

private:
    void collect(TQueryDataSet &ds, QList<TQueryDataSet *> &collected, std::vector<TProviderDelta> &deltas);
    IDataSetProvider &m_provider;
};

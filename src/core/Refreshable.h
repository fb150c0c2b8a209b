#pragma once

// What the refresher needs of a data module and of its data sets, kept apart from TRefresher so
// that the data modules can offer it without knowing the session library.

#include <QString>
#include <QStringList>

#include <vector>

class IRefreshableDataSet
{
public:
    virtual ~IRefreshableDataSet() = default;
    virtual QString Name() const = 0;
    virtual QString ProviderName() const = 0;
    // Further providers whose changes this data set shows.
    virtual QStringList RefreshProviders() const = 0;
    virtual bool CanRefresh() const = 0;
    virtual void DisableControls() = 0;
    virtual void EnableControls() = 0;
    virtual void Refresh() = 0;
};

class IRefreshableModule
{
public:
    virtual ~IRefreshableModule() = default;
    virtual QString ClassName() const = 0;
    virtual std::vector<IRefreshableDataSet *> RefreshableDataSets() = 0;
    // True when the module refreshed the data set its own way.
    virtual bool RefreshPersonalizado(IRefreshableDataSet &dataSet) = 0;
};

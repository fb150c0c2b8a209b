#pragma once

// Base of wire records and the array that owns them. A record travels as a map of its fields,
// written in alphabetical order of their names (inherited fields included) and read by name.
// An array owns its records: it frees a record it replaces or deletes, clones them when it is
// copied, and grows its capacity by a quarter when above 64, by 16 when above 8, else by 4.
//
//   TPrivilegesArray rights;
//   TPrivileges *r = rights.Add();
//   r->PrivilegeID = "{...}";

#include "RpcErrors.h"
#include "RpcValue.h"

#include <QCborArray>
#include <QCborMap>

#include <memory>
#include <utility>
#include <vector>

class TROComplexType
{
public:
    virtual ~TROComplexType() = default;

    using TFields = QList<std::pair<QString, QCborValue>>;

    virtual QString className() const = 0;
    // The fields as a map, in alphabetical order of their names.
    QCborMap toCbor() const;
    // Reads the fields present by name; ERpcProtocolError for a field of the wrong kind. A
    // derived record reads its base's fields first.
    virtual void fromCbor(const QCborMap &map) = 0;

protected:
    // Every field, inherited ones included, in any order.
    virtual void writeFields(TFields &fields) const = 0;
    static const QCborValue field(const QCborMap &map, const char *name) { return map.value(QLatin1String(name)); }
};

// Array index errors carry the texts of the platform's array classes.
[[noreturn]] void rpcArrayIndexOutOfBounds(qsizetype index);
[[noreturn]] void rpcArrayInvalidIndex(qsizetype index);

template <class T> class TROArray
{
public:
    TROArray() = default;
    TROArray(const TROArray &other) { Assign(other); }
    TROArray(TROArray &&other) noexcept = default;
    TROArray &operator=(const TROArray &other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }
    TROArray &operator=(TROArray &&other) noexcept = default;
    virtual ~TROArray() = default;

    qsizetype Count() const { return qsizetype(m_items.size()); }
    qsizetype Capacity() const { return m_capacity; }

    // The record at the index (nullptr for an empty slot).
    T *Items(qsizetype index) const
    {
        if (index < 0 || index >= Count())
            rpcArrayIndexOutOfBounds(index);
        return m_items[size_t(index)].get();
    }
    // Takes the record over, freeing the one it replaces unless it is the same object.
    void SetItems(qsizetype index, T *record)
    {
        if (index < 0 || index >= Count())
            rpcArrayIndexOutOfBounds(index);
        auto &slot = m_items[size_t(index)];
        if (slot.get() != record)
            slot.reset(record);
    }
    T *operator[](qsizetype index) const { return Items(index); }

    // Appends a record the array takes over; returns its index.
    qsizetype Add(T *record)
    {
        grow();
        m_items.emplace_back(record);
        return Count() - 1;
    }
    // Appends a new empty record and returns it.
    T *Add()
    {
        T *record = new T();
        Add(record);
        return record;
    }
    void Delete(qsizetype index)
    {
        if (index < 0 || index >= Count())
            rpcArrayInvalidIndex(index);
        m_items.erase(m_items.begin() + index);
    }
    void Clear() { m_items.clear(); }

    // Clears, then appends a clone of each record of the source (an empty slot stays empty).
    void Assign(const TROArray &source)
    {
        std::vector<std::unique_ptr<T>> copy;
        copy.reserve(source.m_items.size());
        for (const auto &item : source.m_items)
            copy.emplace_back(item ? new T(*item) : nullptr);
        m_items = std::move(copy);
        m_capacity = qMax(m_capacity, Count());
    }

    // Frees the records beyond the count; new slots get new empty records, or stay empty.
    void Resize(qsizetype count, bool fillWithNewRecords = true)
    {
        ORBENTA_ASSERT(count >= 0);
        while (Count() > count)
            m_items.pop_back();
        while (Count() < count)
            m_items.emplace_back(fillWithNewRecords ? new T() : nullptr);
        m_capacity = qMax(m_capacity, Count());
    }

    // The platform's enumerator: the current index starts at -1.
    class Enumerator
    {
    public:
        explicit Enumerator(const TROArray &array) : m_array(array) {}
        bool MoveNext()
        {
            if (m_index + 1 >= m_array.Count())
                return false;
            ++m_index;
            return true;
        }
        T *Current() const { return m_array.Items(m_index); }
        qsizetype Index() const { return m_index; }

    private:
        const TROArray &m_array;
        qsizetype m_index = -1;
    };
    Enumerator GetEnumerator() const { return Enumerator(*this); }

    QCborArray toCbor() const
    {
        QCborArray result;
        for (const auto &item : m_items)
            result.append(item ? QCborValue(item->toCbor()) : QCborValue(QCborValue::Null));
        return result;
    }
    void fromCbor(const QCborArray &array)
    {
        Clear();
        Resize(array.size(), false);
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QCborValue v = array.at(i);
            if (v.isNull() || v.isUndefined())
                continue;
            auto record = std::make_unique<T>();
            record->fromCbor(RpcValue::toRecord(v, T().className()));
            m_items[size_t(i)] = std::move(record);
        }
    }

    bool operator==(const TROArray &other) const
    {
        if (Count() != other.Count())
            return false;
        for (qsizetype i = 0; i < Count(); ++i) {
            const T *a = m_items[size_t(i)].get();
            const T *b = other.m_items[size_t(i)].get();
            if ((a == nullptr) != (b == nullptr) || (a && a->toCbor() != b->toCbor()))
                return false;
        }
        return true;
    }

private:
    void grow()
    {
        if (Count() < m_capacity)
            return;
        const qsizetype delta = m_capacity > 64 ? m_capacity / 4 : (m_capacity > 8 ? 16 : 4);
        m_capacity += delta;
        m_items.reserve(size_t(m_capacity));
    }

    std::vector<std::unique_ptr<T>> m_items;
    qsizetype m_capacity = 0;
};

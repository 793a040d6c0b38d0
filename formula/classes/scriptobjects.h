#pragma once

// Qt-side objects behind the list, string-list and stream classes of scripts.

#include <QBuffer>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "formula/functions/scriptdataset.h"

namespace formula {

// A list of object references.
class ScriptList : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QList<qint32> items;
    int capacity = 0;
    void checkIndex(int i) const;
};

// Strings with attached object references; sorted lists keep their order on Add.
class ScriptStrings : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    enum Duplicates { dupIgnore, dupAccept, dupError };

    int count() const { return int(strings.size()); }
    void checkIndex(int i) const;
    int add(const QString &s, qint32 obj = 0);
    void insert(int i, const QString &s, qint32 obj = 0);
    void remove(int i);
    void clear();
    int indexOf(const QString &s) const;
    // Binary search of a sorted list: true when found; index is the position or the insertion point.
    bool find(const QString &s, int &index) const;
    void sort();
    void setSorted(bool on);
    QString text() const;
    void setText(const QString &text);
    QString commaText() const;
    void setCommaText(const QString &text);
    QString name(int i) const;
    QString value(const QString &name) const;
    void setValue(const QString &name, const QString &value);

    QStringList strings;
    QList<qint32> objects;
    bool sorted = false;
    int duplicates = dupIgnore;
    bool caseSensitive = false;
};

// A stream over memory or a file.
class ScriptStream : public QObject
{
    Q_OBJECT
public:
    explicit ScriptStream(QObject *parent = nullptr);
    ~ScriptStream() override;
    // Memory stream (the default) or a file stream.
    bool openFile(const QString &name, int mode);
    QIODevice *device() const { return m_dev.get(); }
    bool isMemory() const { return m_buffer != nullptr; }
    QByteArray &memory();
    qint64 position() const { return m_dev->pos(); }
    void setPosition(qint64 pos);
    qint64 size() const { return m_dev->size(); }
    void setSize(qint64 size);

private:
    std::unique_ptr<QIODevice> m_dev;
    QBuffer *m_buffer = nullptr;
    QByteArray m_data;
};

// A field of a data set, as scripts see it: its data set and its name. One object per field and data set
// (a child of the data set, so it goes with it).
class ScriptField : public QObject
{
    Q_OBJECT
public:
    static ScriptField *of(ScriptDataset *ds, const QString &name);   // raises when the field does not exist
    static ScriptField *find(ScriptDataset *ds, const QString &name); // none when it does not exist
    ScriptDataset *dataset() const;
    const QString &fieldName() const { return m_name; }
    Variant value() const { return dataset()->fieldValue(m_name); }
    void setValue(const Variant &v) { dataset()->setFieldValue(m_name, v); }
    int fieldNo() const;

private:
    ScriptField(ScriptDataset *ds, QString name);
    QString m_name;
};

// The field list of a data set.
class ScriptFields : public QObject
{
    Q_OBJECT
public:
    static ScriptFields *of(ScriptDataset *ds);
    ScriptDataset *dataset() const;

private:
    explicit ScriptFields(ScriptDataset *ds) : QObject(ds) {}
};

} // namespace formula

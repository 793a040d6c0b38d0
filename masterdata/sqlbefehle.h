#pragma once

// The free SQL window: an administrator types or loads SQL and runs it against the school
// database. A text that begins with "select" is one query shown in a grid; anything else is a
// batch of statements separated by empty lines, each run and reported on its own.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class DataGrid;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace db {
class Connection;
class Query;
} // namespace db

namespace masterdata {

// The window's logic, driven by tests without a window.
class TSqlBefehle
{
public:
    explicit TSqlBefehle(db::Connection *connection);
    ~TSqlBefehle();

    // Whether the signed-in user may run statements; asked again for every run (default: the
    // signed-in user is an administrator, fail closed without one).
    std::function<bool()> IstAdmin;

    // The whole text is one query when its lower-case form starts with "select" at once.
    static bool IstAbfrage(const QString &text);
    // The statements of a batch: lines up to an empty (after trimming) line, joined by "\n".
    static QStringList Anweisungen(const QString &text);

    // Runs the text: a query opens Abfrage(), a batch runs statement by statement through the
    // transaction handler; every result goes to the message box. False when nothing ran (empty
    // text, no right) or the query failed.
    bool Ausfuehren(const QString &text);
    // Whether the last run opened the query.
    bool AbfrageGeoeffnet() const { return m_abfrageGeoeffnet; }
    db::Query *Abfrage() const { return m_qry.get(); }

private:
    std::unique_ptr<db::Query> m_qry;
    bool m_abfrageGeoeffnet = false;
};

class TFrm_SQLCommand : public QWidget
{
    Q_OBJECT
public:
    explicit TFrm_SQLCommand(db::Connection *connection, QWidget *parent = nullptr);
    ~TFrm_SQLCommand() override;

    TSqlBefehle &Befehle() { return m_befehle; }
    // Every showing starts with an empty memo.
    void FormShow();
    void Button1Click(); // "Ausführen"
    void Button3Click(); // "Aus Datei laden"
    void Button4Click(); // "Export in Excel-Datei"

    QTabWidget *PageControl = nullptr;
    QPlainTextEdit *mmoSQL = nullptr;
    DataGrid *grd = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button4 = nullptr;

private:
    TSqlBefehle m_befehle;
};

} // namespace masterdata

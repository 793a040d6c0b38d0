#pragma once

// Changes of several rows of one table by ID, written as one UPDATE: each column becomes a CASE over
// the IDs that change it, so that a student's subject rows cost one round trip instead of one per
// row. With a selection (a student's rows), values common to all selected rows go into the same
// statement. Table and column names come from the caller's fixed lists only; every value is bound.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>
#include <QVariant>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace db {
class Connection;
class Statement;
} // namespace db

namespace upperschool {

class TZeilenUpdate
{
public:
    explicit TZeilenUpdate(const QString &tabelle) : m_tabelle(tabelle) {}
    // The rows whose column auswahl holds wert; setze changes only rows among them.
    TZeilenUpdate(const QString &tabelle, const QString &auswahl, const QVariant &wert)
        : m_tabelle(tabelle), m_auswahl(auswahl), m_auswahlWert(wert)
    {
    }

    // Starts anew on the rows whose column auswahl holds wert, keeping the room of the changes before.
    void auswaehlen(const QString &auswahl, const QVariant &wert);
    // SQLite: a selection whose columns all take a common value names the rows' IDs once as
    // numbered parameters, and every CASE lists them all, a row without its own value taking the
    // common one. The IDs are bound once instead of once per column, and one statement serves
    // every selection of as many rows (in steps of eight).
    void setNummeriert(bool an) { m_nummeriert = an; }

    // One statement of schreiben. Its key is short and equal exactly where the texts are equal, so
    // that a caller keeping prepared statements by it builds the text only for a new form.
    // Valid while the call of ausfuehren that receives it runs.
    class Anweisung
    {
    public:
        QStringView schluessel() const { return QStringView(m_schluessel.constData(), m_schluessel.size()); }
        QString text() const;

    private:
        friend class TZeilenUpdate;
        struct Teil
        {
            const QString *spalte;
            int faelle;     // 0: the column takes one value; else a CASE over that many rows
            bool sonstWert; // rows without a case take a value (else they keep theirs)
        };
        void teil(const QString &spalte, int faelle, bool sonstWert);
        void zahl(int n);
        const QString *m_tabelle = nullptr;
        const QString *m_auswahl = nullptr; // null: the rows by ID
        int m_ids = 0;
        int m_nummeriert = 0; // the IDs as ?1 .. ?n, each CASE over all of them
        QVarLengthArray<Teil, 32> m_teile;
        QVarLengthArray<QChar, 512> m_schluessel;
    };

    // With a selection: every selected row takes the value, unless setze gives the row its own
    // afterwards; own values set before are replaced. Changes collected in turn thus store what
    // writing them in turn would.
    void setzeAlle(const QString &spalte, const QVariant &wert);
    // The same for each of the distinct columns in turn; columns set before in the same order are
    // found without a search.
    void setzeAlle(const QStringList &spalten, const QVariant &wert);
    void setze(qint64 id, const QString &spalte, const QVariant &wert);
    bool leer() const { return m_ids.isEmpty() && m_alle.empty(); }
    void verwerfen();
    // Runs the statements (one, or more only for very many values) through ausfuehren; false at
    // the first that fails. Empty afterwards.
    bool schreiben(const std::function<bool(const Anweisung &anweisung, const QVariantList &werte)> &ausfuehren);
    bool schreiben(const std::function<bool(const QString &sql, const QVariantList &werte)> &ausfuehren);

private:
    struct Aenderung
    {
        qint64 id;
        QVariant wert;
    };
    // Adds the CASE of a column over the changes of the rows ids (all without), nothing when none
    // of them changes it; with sonstWert every other row takes the value that follows in params.
    static void fall(Anweisung &a, const QString &spalte, const QList<Aenderung> &liste,
                     const QList<qint64> *ids, bool sonstWert, QVariantList &params);
    // The statement of a selection as setNummeriert describes it; false where it does not apply.
    bool nummeriertSchreiben(
        const std::function<bool(const Anweisung &anweisung, const QVariantList &werte)> &ausfuehren,
        bool &ok);
    QString m_tabelle;
    QString m_auswahl;
    QVariant m_auswahlWert;
    bool m_nummeriert = false;
    QList<qint64> m_ids;
    // Columns in the order first set, which keeps the statement text stable; a handful each, so
    // they are searched in place rather than kept in a tree.
    std::vector<std::pair<QString, QList<Aenderung>>> m_spalten; // column -> changes in the order set
    std::vector<std::pair<QString, QVariant>> m_alle;
};

// The statements of row updates by their key, for one connection: prepared once while it stays
// open, so that a write of a known form neither builds its text nor looks it up by it. SQLite keeps
// a statement's values from one run to the next: there only the values that differ from the last
// run of the form are bound. Kinds that cannot keep statements run the text each time.
class TZeilenAnweisungen
{
public:
    explicit TZeilenAnweisungen(db::Connection &connection);
    // The store of the connection, shared by every writer on it until it closes: a writer made
    // anew (a group run) finds the statements of the last one prepared.
    static std::shared_ptr<TZeilenAnweisungen> derVerbindung(db::Connection &connection);
    ~TZeilenAnweisungen();
    TZeilenAnweisungen(const TZeilenAnweisungen &) = delete;
    TZeilenAnweisungen &operator=(const TZeilenAnweisungen &) = delete;

    // False, with the database's message in fehler, when the statement fails.
    bool ausfuehren(const TZeilenUpdate::Anweisung &anweisung, const QVariantList &werte, QString &fehler);

private:
    struct Gehalten
    {
        std::unique_ptr<db::Statement> anweisung;
        QVariantList gebunden; // SQLite: the values of the last run
    };
    db::Connection &m_connection;
    std::unordered_map<QString, Gehalten> m_anweisungen;
    int m_haken = 0;
};

} // namespace upperschool

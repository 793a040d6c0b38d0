#pragma once

// The current term's main row (WechselNr 0) of the card's student, for the inputs of the personal
// pages that belong to the term rather than to the student (support focuses, specialisation,
// class kind, vocational class). The row is read when the card shows a student and each change is written at once,
// so that nothing of it waits for the student's own save.

#include <QObject>
#include <QVariant>
#include <functional>

namespace db {
class Connection;
class DataSource;
class Query;
} // namespace db

namespace mainwindow {

class TAbschnittsZeile : public QObject
{
    Q_OBJECT
public:
    explicit TAbschnittsZeile(QObject *parent = nullptr);
    ~TAbschnittsZeile() override;

    db::DataSource *quelle() const { return m_quelle; }
    db::Query *query() const { return m_query; }

    // Reads the student's row of the term; an empty set when the student has none there.
    bool Lesen(db::Connection *c, const QVariant &schuelerID, const QVariant &abschnittID);
    // The card's current student (DM1's student row).
    bool AktuellenLesen();

    // A refused write: its message (the change is taken back).
    std::function<void(const QString &text)> Meldung;

private:
    void schreiben();

    db::Query *m_query = nullptr;
    db::DataSource *m_quelle = nullptr;
    bool m_schreibt = false;
};

} // namespace mainwindow

#pragma once

// The prognosis over a school database without a window: reads a student's section and its
// certificate grades as the what-if dialog does, runs the wrapper and hands back the result.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "rules/pm2wrapper.h"

namespace db {
class Connection;
}

namespace rules {

// Rows held in memory.
class PM2ZeilenListe : public PM2Zeilen
{
public:
    explicit PM2ZeilenListe(std::vector<PrognoseFachZeile> zeilen) : m_zeilen(std::move(zeilen)) {}
    bool ersteZeile() override;
    bool naechsteZeile() override;
    QVariant wert(const QString &spalte) const override;
    QString text(const QString &spalte) const override;
    bool istNull(const QString &spalte) const override;
    const std::vector<PrognoseFachZeile> *alleZeilen() const override { return &m_zeilen; }
    // Another student's rows, from the first.
    void setZeilen(std::vector<PrognoseFachZeile> zeilen);

private:
    const QString *feld(const QString &spalte) const; // null past the rows or for another column
    std::vector<PrognoseFachZeile> m_zeilen;
    size_t m_pos = 0;
};

// The level of a course kind in the working table: "WP", "E", "G", "P" (empty, "PUT", "PUK") or "S".
QString PlanspielNiveau(const QString &kursart);
// The certificate grade rows of a section (main course kinds only, projections left out).
bool PlanspielZeilenLesen(db::Connection &con, int abschnittId, std::vector<PrognoseFachZeile> &zeilen,
                          QString *fehler);

// What the wrapper takes of a student besides his rows.
struct PrognoseSchuelerAngaben
{
    QString nachname, vorname, klasse, jahrgang, gesamtnoteGS, gesamtnoteNW, pruefOrdnung;
};

// The prognosis for one student after another: one wrapper with its subject table serves them all.
class PrognoseSerie
{
public:
    explicit PrognoseSerie(bool html);
    // Report clock and documentation mode, kept for every student.
    TPM2Wrapper &wrapper() { return m_wrapper; }
    const TPM2Wrapper &Ausfuehren(const PrognoseSchuelerAngaben &schueler, std::vector<PrognoseFachZeile> zeilen);

private:
    PM2ZeilenListe m_zeilen;
    TPM2Wrapper m_wrapper;
};

struct PrognoseLaufErgebnis
{
    int schuelerId = 0;
    QString nachname, vorname, klasse, jahrgang;
    QString ergebnis, npFaecher;
    QStringList protokoll;
};

// Runs the prognosis for the student's section of the current term. False with a message when
// the student or the section is not found or a statement fails.
bool PrognoseFuerSchueler(db::Connection &con, int schuelerId, bool html, PrognoseLaufErgebnis &out,
                          QString *fehler, const std::function<QDateTime()> &uhr = {});
// The same within a run over many students.
bool PrognoseFuerSchueler(db::Connection &con, int schuelerId, PrognoseSerie &serie, PrognoseLaufErgebnis &out,
                          QString *fehler);

// Students whose section of the current term is in grade level 9 or 10.
QList<int> PrognoseSchuelerDesAbschnitts(db::Connection &con, QString *fehler);

} // namespace rules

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

// One certificate subject of the what-if working table.
struct PrognoseFachZeile
{
    QString fachIntern, fach, fachName, kursart, note, fachgruppe;
};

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

// Students whose section of the current term is in grade level 9 or 10.
QList<int> PrognoseSchuelerDesAbschnitts(db::Connection &con, QString *fehler);

} // namespace rules

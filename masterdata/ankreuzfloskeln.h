#pragma once

// The statements of tick-box certificates (K_Ankreuzfloskeln) without a window: the subject list
// with the pseudo subjects "ASV" and "SONST", the filter, the defaults of a new statement, moving
// rows by exchanging sort values and renumbering, deletion together with the students' ticks,
// and the spreadsheet exchange. Every value is bound; moves, renumbering, deletion and imports
// each run in one transaction.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/util/schooltypes.h"

namespace db {
class Connection;
}

struct TAnkreuzFach
{
    qint64 ID = 0; // -1 "ASV", -2 "SONST"
    QString FachKrz, Bezeichnung;
    int Sortierung = 0;
};

struct TAnkreuzImportBericht
{
    bool ok = false;
    QString fehler;
    int neu = 0;
    QStringList uebersprungen;
};

class TAnkreuzFloskelnLogik
{
public:
    TAnkreuzFloskelnLogik(db::Connection &c, TSchulForm sf) : m_c(c), m_sf(sf) {}

    // The one row of K_Ankreuzdaten, made when missing; its ID.
    qint64 AnkreuzdatenSicherstellen();
    QString BezeichnungSONST();
    // "ASV", "SONST" (when its name is set) and the subjects printed on certificates.
    QList<TAnkreuzFach> Faecher();
    // The school's branches (code, text) when it has more than one and is no primary school;
    // otherwise none, and statements are not told apart by branch.
    QList<QPair<QString, QString>> Gliederungen();

    // The statements of a subject key and grade level, optionally only active ones and one branch.
    static QString FilterSql(qint64 fachKey, bool nurAktive, bool mitGliederung, QVariantList &werte,
                             const QString &jahrgang, const QString &gliederung);
    // The sort value a new statement of the list gets: one above the highest.
    int NaechsteSortierung(qint64 fachKey, const QString &jahrgang);

    // Moves the row by steps (negative: up) within the ordered IDs by exchanging sort values.
    // False when the rows must be renumbered first ("Daten müssen reorganisiert werden").
    bool Verschieben(const QList<qint64> &ids, qint64 id, int schritte, QString *fehler = nullptr);
    // 10, 20, 30 ... in the order of the IDs (at most 320000).
    bool SortierungReorganisieren(const QList<qint64> &ids, QString *fehler = nullptr);
    // The statements and the students' ticks on them.
    bool Loeschen(const QList<qint64> &ids, QString *fehler = nullptr);

    bool Export(const QString &datei, QString *fehler = nullptr);
    TAnkreuzImportBericht Import(const QString &datei);

private:
    db::Connection &m_c;
    TSchulForm m_sf;
};

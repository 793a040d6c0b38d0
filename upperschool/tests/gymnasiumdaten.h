/*
 * Builds matching test fixtures: two catalogue files written as JSON into a folder, and database
 * rows for a student with twelve subjects. The key and group list feeds both catalogue files in
 * one pass, so each subject's group reference has a group entry behind it. On the database side
 * gymnasiumFaecher hands out subject IDs by position and gymnasiumSchueler uses the same IDs as
 * plain numbers, so the two must change together.
 */
#pragma once

// The rule-abiding Gymnasium student as rows of a school database, and catalogue documents with
// the subject groups the checker compares.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "upperschool/tests/schuldatenbank.h"

namespace upperschool::test {

// Statistics key and subject group of every subject the fixtures use.
inline const QList<QPair<QString, QString>> &fachgruppenDerTests()
{
    // The order matters: it fixes the numbers given out in katalogeSchreiben, from 1 for D to 15
    // for KU. F6 and F are separate keys in the same group.
    static const QList<QPair<QString, QString>> g = {{"D", "D"},   {"E", "FS"},  {"F6", "FS"}, {"F", "FS"},
                                                     {"M", "M"},   {"BI", "NW"}, {"CH", "NW"}, {"PH", "NW"},
                                                     {"GE", "GS"}, {"SW", "GS"}, {"GW", "GS"}, {"PL", "GS"},
                                                     {"KR", "RE"}, {"SP", "SP"}, {"KU", "MS"}};
    return g;
}

// Writes "Fach.json" and "Fachgruppe.json" in the server's catalogue format into the folder.
inline bool katalogeSchreiben(const QString &ordner)
{
    QJsonArray faecher, gruppen;
    QStringList gesehen;
    int n = 0;
    for (const auto &[stat, gruppe] : fachgruppenDerTests()) {
        QJsonArray zul;
        for (const char *sf : {"GY", "GE", "WB"})
            zul.append(QJsonObject{{"schulform", sf}, {"gliederung", QJsonValue()}});
        // Braced initialisers are evaluated left to right, so ++n takes effect before "id" reads
        // n, and idHistorie names the single history entry.
        faecher.append(QJsonObject{{"bezeichner", stat},
                                   {"idHistorie", ++n},
                                   {"historie", QJsonArray{QJsonObject{{"id", n},
                                                                       {"schluessel", stat},
                                                                       {"kuerzel", stat},
                                                                       {"text", stat},
                                                                       {"fachgruppe", "G_" + gruppe},
                                                                       {"zulaessig", zul}}}}});
        // The subject is already appended here; only a repeated group is skipped. E creates FS,
        // then F6 and F add no second one.
        if (gesehen.contains(gruppe))
            continue;
        // Recorded before the entry is built, so size() serves as a number from 1: D gets 1, FS 2,
        // M 3.
        gesehen << gruppe;
        gruppen.append(QJsonObject{
            {"bezeichner", "G_" + gruppe},
            {"idHistorie", gesehen.size()},
            {"historie", QJsonArray{QJsonObject{{"id", gesehen.size()},
                                                {"schluessel", QString::number(gesehen.size())},
                                                {"kuerzel", gruppe},
                                                {"text", gruppe},
                                                {"sortierung", gesehen.size()},
                                                {"farbe", QJsonObject{{"red", 1}, {"green", 2}, {"blue", 3}}},
                                                {"schulformen", QJsonArray{"GY", "GE", "WB"}}}}}});
    }
    for (const auto &[name, daten] :
         {std::pair{"Fach.json", faecher}, std::pair{"Fachgruppe.json", gruppen}}) {
        QFile f(QDir(ordner).filePath(QString::fromLatin1(name)));
        // WriteOnly replaces an existing file. If the second file can't be opened, the first stays
        // written although the result is false.
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(QJsonDocument(QJsonObject{{"daten", daten}}).toJson());
    }
    return true;
}

// IDs follow the list order: D 1, E 2, F6 3, M 4, GE 5, BI 6, CH 7, KU 8, SW 9, KR 10, SP 11, PL
// 12. Inserting a key in the middle would shift the subjects of every student row.
inline void gymnasiumFaecher(Schuldatenbank &db)
{
    int id = 0;
    for (const char *k : {"D", "E", "F6", "M", "GE", "BI", "CH", "KU", "SW", "KR", "SP", "PL"}) {
        const QString s = QString::fromLatin1(k);
        // Only F6 has a short name that differs from its statistics key; the language sequence
        // refers to it as F.
        db.fach(++id, s == QLatin1String("F6") ? QStringLiteral("F") : s, s,
                s == QLatin1String("E") || s == QLatin1String("F6"));
    }
}

// A student who breaks no rule; without German in Q2.2 when ohneDeutschInQ22.
inline void gymnasiumSchueler(Schuldatenbank &db, int id, const QString &name, bool ohneDeutschInQ22 = false)
{
    db.schueler(id, name, QStringLiteral("APO-GOSt(C)10/G9"));
    // Row IDs derive from the student, so several students don't collide: student 1 gets 10 and
    // 11, student 2 gets 20 and 21.
    db.sql(QStringLiteral("insert into SchuelerSprachenfolge (ID, Schueler_ID, Sprache, ASDJahrgangVon, "
                          "ReihenfolgeNr) values (?, ?, 'E', '05', 1), (?, ?, 'F', '06', 2)"),
           {id * 10, id, id * 10 + 1, id});
    // One entry per half-year, the sixth being Q2.2, with "-" for not taken. The flag removes only
    // the points there.
    db.abiFach(id, 1, "LK", ohneDeutschInQ22 ? "10 10 10 10 10 -" : "10 10 10 10 10 10", "S S S S S S", "1");
    db.abiFach(id, 2, "LK", "10 10 10 10 10 10", "S S S S S S", "2");
    db.abiFach(id, 3, "GK", "10 10 - - - -", "S S - - - -");
    db.abiFach(id, 4, "GK", "10 10 10 10 10 10", "S S S S S S", "3");
    db.abiFach(id, 5, "GK", "10 10 10 10 10 10", "S S S S S M", "4");
    db.abiFach(id, 6, "GK", "10 10 10 10 10 10", "S S S S S M");
    db.abiFach(id, 7, "GK", "10 10 10 10 10 10", "M M M M M M");
    db.abiFach(id, 8, "GK", "10 10 10 10 - -", "M M M M - -");
    db.abiFach(id, 9, "GK", "10 10 10 10 10 10", "M M M M M M");
    db.abiFach(id, 10, "GK", "10 10 10 10 10 10", "M M M M M M");
    db.abiFach(id, 11, "GK", "10 10 10 10 10 10", "M M M M M M");
    // PL fills just the last two half-years, where KU (8) has already ended.
    db.abiFach(id, 12, "GK", "- - - - 10 10", "- - - - M M");
}

} // namespace upperschool::test

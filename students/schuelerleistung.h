#pragma once

// The grades of the section selected in the section object (SchuelerLeistungsdaten) and the
// further remarks of that section (SchuelerLD_PSFachBem). The grade object fills a new row's
// defaults, derives Abitur subject, general course kind, sort number, warning and absence hours
// before a row is stored, and keeps partial grades and course memberships in step with it.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

#include "students/schuelerabhaengigedaten.h"

class TSchuelerLernAbschnitt;

class TSchuelerLeistung : public TSchuelerAbhaengigeDaten
{
public:
    explicit TSchuelerLeistung(db::Query *query);
    ~TSchuelerLeistung() override;

    // Loads the grades of section A_ID; nothing when they are loaded already.
    void Lese_Daten(qint64 A_ID) override;
    // Forgets the loaded section, so that the next Lese_Daten re-reads.
    void Reset() { fA_ID = 0; }
    qint64 A_ID() const { return fA_ID; }
    // Partial grades of the section's grade rows, then the rows themselves.
    bool AbschnittsLeistungenLoeschen(qint64 A_ID);

    void VorBearbeitung() override;
    void VorSpeichern() override;
    void NachSpeichern() override;
    void DoBeforeDelete() override;
    void NachLoeschen() override;
    void DoNewRecord() override;
    void DoBeforeInsert() override;

    // The section object that owns the grades (nullptr: none).
    TSchuelerLernAbschnitt *Abschnitt() const;

    // Whether the signed-in user may change grades. Checked where the write runs, outside the
    // program's own runs (Automatic, LoescheTotal). The default passes administrators and holders
    // of the grade right; the card pages install the full rule for the row.
    enum class Aenderung { Einfuegen, Bearbeiten, Loeschen };
    using TLeistungsRecht = std::function<bool(TSchuelerLeistung &objekt, Aenderung art)>;
    static void setLeistungsRecht(TLeistungsRecht recht);
    static bool StandardLeistungsRecht();
    // The installed rule (or the default) for grades written outside the grid, e.g. examination
    // grades copied into the object's section; without an object only the default applies.
    static bool LeistungsRechtErfragen(TSchuelerLeistung *objekt, Aenderung art);
    static const int RechtLeistungsdaten = 23;

    // The Abitur subject of a course kind ("AK3" gives "3"; kinds without one give "").
    static QString AbiFachAusKursart(const QString &kursart);
    // The general course kind of the upper school ("LK1" gives "LK", "GKM" gives "GK").
    static QString KursartAllgemein(const QString &kursart);
    // The certificate date of a failing grade of the subject in the student's main section of the
    // previous term; the empty date (day 1 of the date-time scale) when there is none.
    QDateTime WarnDatum(qint64 abschnittId, qint64 fachId);
    static QDateTime LeeresDatum();

private:
    bool aenderungPruefen(Aenderung art);
    void teilleistungenLoeschen(const QVariant &leistungId);
    // Course memberships of the courses the grade rows reference; the group processing installs
    // its own, this default runs the bound delete.
    void kursSchuelerLoeschen(const QString &leistungsIds);

    qint64 fA_ID = 0;
    bool m_einfuegen = false;
    QVariant m_loeschID;
};

class TSchuelerLeistungsBemerkung : public TSchuelerAbhaengigeDaten
{
public:
    explicit TSchuelerLeistungsBemerkung(db::Query *query);

    // Loads the section's remark row and creates it when it is missing.
    void Lese_Daten(qint64 A_ID) override;
    bool AbschnittsBemerkungLoeschen(qint64 A_ID);

    void VorBearbeitung() override;
    void DoBeforeDelete() override;

    TSchuelerLernAbschnitt *Abschnitt() const;
};

// Shared by both: locked students are refused, pending section edits posted first. True when the
// change may go on; false after the message (the caller aborts silently).
bool AbschnittsAenderungErlaubt(TSchuelerLernAbschnitt *abschnitt);

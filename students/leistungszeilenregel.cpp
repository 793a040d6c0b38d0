/*
 * Decides what a user may change in a grade row. LeistungsZeilenEingabe collects user, school,
 * settings, section and row into one plain structure, LeistungsZeilenRechte turns that into rights
 * without touching the database, and LeistungsAenderungErlaubt applies them to a single change.
 * The installed hook runs this whole chain for each change it is asked about, so the rights follow
 * the current row and user. LeistungsZeilenRegelInstallieren sets the user source that the hook
 * and AktuellerLeistungsBenutzer share.
 */
#include "students/leistungszeilenregel.h"

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "students/schuelerleistung.h"
#include "students/schuelerlernabschnitt.h"

namespace {

// A closed or empty dataset and a missing column all give an invalid value; as a number that is 0,
// which the rule takes as no ID.
QVariant lzWert(db::Dataset *d, const char *name)
{
    if (!d || !d->isActive() || d->isEmpty())
        return {};
    db::Field *f = d->findField(QString::fromLatin1(name));
    return f ? f->value() : QVariant();
}

} // namespace

bool FruehesHalbjahr(int abschnitt, int anzahlAbschnitte)
{
    if (anzahlAbschnitte == 2)
        return abschnitt == 1;
    if (anzahlAbschnitte == 4)
        return abschnitt == 1 || abschnitt == 2;
    return false;
}

TLeistungsZeilenRechte LeistungsZeilenRechte(const TLeistungsZeilenEingabe &e)
{
    TLeistungsZeilenRechte r;
    const TBenutzerRechte &b = e.Benutzer;
    if (!b.Angemeldet)
        return r;
    // This return comes before the term test and the lock, so neither limits an administrator or a
    // holder of right 23 here.
    if (b.IstAdmin || b.Darf(23)) {
        r.Struktur = r.Noten = r.VorherAbgeschl = true;
        return r;
    }
    r.MenueSetzen = true;
    const bool aktuell = e.AktAbschnittID > 0 && e.Schuljahresabschnitts_ID == e.AktAbschnittID;
    if (!aktuell)
        return r;
    r.Struktur = LeistungsdatenAendernErlaubt(
        b, TLeistungsSchuelerZeile{e.Schuljahresabschnitts_ID, e.Klassen_ID}, e.AktAbschnittID, e.Klassen_ID);
    if (r.Struktur)
        r.Noten = true;
    else if (e.Lehrer_ID > 0 && e.Lehrer_ID == e.Fachlehrer_ID)
        r.Noten = true;
    // Further course teachers by teacher ID: matching the login name against the shown teacher
    // list would let a similar login pass.
    else if (e.NoteneingabeAlle && e.KurslehrerZeigen && e.Lehrer_ID > 0 &&
             e.KursLehrerIDs.contains(e.Lehrer_ID))
        r.Noten = true;
    const bool frueh = FruehesHalbjahr(e.Abschnitt, e.AnzahlAbschnitte);
    r.VorherAbgeschl = r.Struktur && frueh;
    // These three are taken before the lock below and are not reset by it: under the lock a
    // subject teacher loses Noten but keeps Foerdermassn and FachFehlzeit.
    r.MahnDatum = r.Struktur;
    r.Foerdermassn = r.Noten;
    r.FachFehlzeit = r.Noten;
    // The lock stops every teacher, the subject teacher too.
    if (e.Gesperrt) {
        r.Struktur = r.Noten = r.VorherAbgeschl = false;
    } else if (r.Struktur && e.VorherAbgeschl && !frueh) {
        // A row marked as taught before is closed in the later terms: in section 2 of 2 both
        // rights go, in section 1 they stay.
        r.Struktur = r.Noten = false;
    }
    return r;
}

bool LeistungsAenderungErlaubt(const TLeistungsZeilenRechte &r, TLeistungsAenderung art, bool gesperrt)
{
    switch (art) {
    case TLeistungsAenderung::Bearbeiten:
        return r.Struktur || r.Noten;
    case TLeistungsAenderung::Einfuegen:
    case TLeistungsAenderung::Loeschen:
        // The lock is asked again here because administrators keep Struktur under it: they may
        // still edit a locked row but not insert or delete one.
        return r.Struktur && !gesperrt;
    }
    return false;
}

TLeistungsBenutzer AngemeldeterLeistungsBenutzer()
{
    TLeistungsBenutzer b;
    b.Rechte = BenutzerRechteVon(MtnUser);
    b.Lehrer_ID = MtnUser && MtnUser->LoggedIn() ? MtnUser->Lehrer_ID() : 0;
    return b;
}

TLeistungsZeilenEingabe LeistungsZeilenEingabe(TSchuelerLeistung &objekt, const TLeistungsBenutzer &benutzer)
{
    TLeistungsZeilenEingabe e;
    e.Benutzer = benutzer.Rechte;
    e.Lehrer_ID = benutzer.Lehrer_ID;
    if (EigeneSchuleObj) {
        e.AktAbschnittID = EigeneSchuleObj->AktAbschnittID();
        e.AnzahlAbschnitte = EigeneSchuleObj->AnzahlAbschnitte();
    }
    if (TessilSettings) {
        e.NoteneingabeAlle = TessilSettings->FNoteneingabeAlle;
        e.KurslehrerZeigen = TessilSettings->FPrivateSettings.KurslehrerZeigen;
        e.Gesperrt = TessilSettings->FSchulOptionen.NoteneingabeGesperrt;
    }
    if (TSchuelerLernAbschnitt *a = objekt.Abschnitt()) {
        db::Query *aq = a->Datenquelle();
        e.Schuljahresabschnitts_ID = lzWert(aq, "Schuljahresabschnitts_ID").toInt();
        e.Abschnitt = lzWert(aq, "Abschnitt").toInt();
        e.Klassen_ID = lzWert(aq, "Klassen_ID").toInt();
        // The lock is the class's: the section's class, else the one the student list looks up.
        QString sperre;
        if (aq && aq->connection() && e.Klassen_ID > 0) {
            sperre =
                aq->connection()
                    ->scalar(QStringLiteral("select NotenGesperrt from Klassen where ID=?"), {e.Klassen_ID})
                    .toString();
        } else if (TSchueler *s = a->Schueler()) {
            sperre = lzWert(s->Datenquelle(), "NotenGesperrt").toString();
        }
        e.Gesperrt = e.Gesperrt || sperre == QLatin1String("+");
    }
    db::Query *q = objekt.Datenquelle();
    const bool neu = q && q->state() == db::DatasetState::Insert;
    // A row being inserted leaves these values at their defaults, so its rights rest on Struktur
    // and not on a subject or course teacher.
    if (q && !neu) {
        e.Fachlehrer_ID = lzWert(q, "Fachlehrer_ID").toInt();
        e.VorherAbgeschl = lzWert(q, "VorherAbgeschl").toString() == QLatin1String("+");
        const qint64 kurs = lzWert(q, "Kurs_ID").toLongLong();
        db::Connection *c = q->connection();
        // Course teachers count only with NoteneingabeAlle, so the query is spared otherwise.
        // UNION folds a leader who is also listed in KursLehrer into one entry.
        if (kurs > 0 && c && e.NoteneingabeAlle) {
            db::ResultSet rs;
            if (c->select(QStringLiteral("select Lehrer_ID from Kurse where ID=? and Lehrer_ID is not null "
                                         "union select Lehrer_ID from KursLehrer where Kurs_ID=?"),
                          rs, {kurs, kurs}))
                for (const QVariantList &row : std::as_const(rs.rows))
                    e.KursLehrerIDs.append(row.value(0).toInt());
        }
    }
    return e;
}

namespace {
// The static inside the function is created on first use and shared by installing and asking.
// Until a source is set it is empty, and lzBenutzer falls back on the signed-in user.
TLeistungsBenutzerQuelle &lzBenutzerQuelle()
{
    static TLeistungsBenutzerQuelle quelle;
    return quelle;
}
TLeistungsBenutzer lzBenutzer()
{
    return lzBenutzerQuelle() ? lzBenutzerQuelle()() : AngemeldeterLeistungsBenutzer();
}
} // namespace

TLeistungsBenutzer AktuellerLeistungsBenutzer()
{
    return lzBenutzer();
}

TLeistungsZeilenRechte LeistungsZeilenRechteVon(TSchuelerLeistung &objekt)
{
    return LeistungsZeilenRechte(LeistungsZeilenEingabe(objekt, lzBenutzer()));
}

void LeistungsZeilenRegelInstallieren(TLeistungsBenutzerQuelle benutzer)
{
    lzBenutzerQuelle() = std::move(benutzer);
    // The hook stores no user and no rights: it reads both anew at each call, so a new login takes
    // effect without installing again. e.Gesperrt is handed over separately because the rights do
    // not carry it.
    TSchuelerLeistung::setLeistungsRecht([](TSchuelerLeistung &objekt, TSchuelerLeistung::Aenderung art) {
        const TLeistungsZeilenEingabe e = LeistungsZeilenEingabe(objekt, lzBenutzer());
        const TLeistungsAenderung a =
            art == TSchuelerLeistung::Aenderung::Einfuegen  ? TLeistungsAenderung::Einfuegen
            : art == TSchuelerLeistung::Aenderung::Loeschen ? TLeistungsAenderung::Loeschen
                                                            : TLeistungsAenderung::Bearbeiten;
        return LeistungsAenderungErlaubt(LeistungsZeilenRechte(e), a, e.Gesperrt);
    });
}

/*
 * Checks who may change a row of grades, and in what way, by running tables of cases through two
 * rule functions. The first test builds a user with lzBenutzer, puts him into a standard row from
 * lzEingabe, lets a small lambda bend that row and compares the rights that LeistungsZeilenRechte
 * returns. The second hands rights built by hand, together with the lock, to
 * LeistungsAenderungErlaubt, which decides on one edit, insertion or deletion. Input and result
 * are plain values, so the tests set up no database.
 */
#include <gtest/gtest.h>

#include "students/leistungszeilenregel.h"

namespace {

constexpr int lzAkt = 30;     // the school's current term
constexpr int lzFrueher = 29; // an earlier term
constexpr int lzKlasse = 7;
constexpr int lzLehrer = 12;

// The user comes out signed in; the case with nobody signed in therefore swaps him for a default
// TBenutzerRechte.
TBenutzerRechte lzBenutzer(bool admin, QSet<int> rechte, QSet<int> klassen = {})
{
    TBenutzerRechte b;
    b.Angemeldet = true;
    b.IstAdmin = admin;
    b.Rechte = std::move(rechte);
    b.KlassenlehrerVon = std::move(klassen);
    return b;
}

// The standard row lies in the current term and in class 7, with subject teacher 99 while the user
// is teacher 12. A subject teacher thus has no claim to it until a case sets Fachlehrer_ID to 12.
TLeistungsZeilenEingabe lzEingabe(const TBenutzerRechte &b, int lehrer = lzLehrer)
{
    TLeistungsZeilenEingabe e;
    e.Benutzer = b;
    e.Lehrer_ID = lehrer;
    e.Schuljahresabschnitts_ID = lzAkt;
    e.AktAbschnittID = lzAkt;
    // Term and number of terms decide together whether the first half of the year is over. With
    // VorherAbgeschl set, the class teacher keeps his rights in term 1 of 2 and in term 2 of 4,
    // and loses them in term 2 of 2 and in term 3 of 4.
    e.Abschnitt = 2;
    e.AnzahlAbschnitte = 2;
    e.Klassen_ID = lzKlasse;
    e.Fachlehrer_ID = 99;
    return e;
}

} // namespace

TEST(LeistungsZeilenRegel, Faelle)
{
    const TBenutzerRechte admin = lzBenutzer(true, {});
    // Right 23 alone puts a user level with the administrator, even in an earlier term under the
    // lock.
    const TBenutzerRechte r23 = lzBenutzer(false, {23});
    // Right 22 works only together with the class: moving the row to class 8 takes the rights
    // away, and ohne22 shows that the class without the right leaves just the menu.
    const TBenutzerRechte klassenlehrer = lzBenutzer(false, {22}, {lzKlasse});
    const TBenutzerRechte ohne22 = lzBenutzer(false, {}, {lzKlasse});
    const TBenutzerRechte fachlehrer = lzBenutzer(false, {21});

    struct Fall
    {
        const char *was;
        TLeistungsZeilenEingabe e;
        bool struktur, noten, vorher, menue;
    };
    // Takes the input by value, so the lambda changes a copy that belongs to this one case.
    auto mit = [](TLeistungsZeilenEingabe e, auto &&aendern) {
        aendern(e);
        return e;
    };
    const Fall faelle[] = {
        {"administrator", lzEingabe(admin), true, true, true, false},
        {"administrator under the lock", mit(lzEingabe(admin), [](auto &e) { e.Gesperrt = true; }), true,
         true, true, false},
        {"right 23 in an earlier term, locked",
         mit(lzEingabe(r23), [](auto &e) { e.Schuljahresabschnitts_ID = lzFrueher, e.Gesperrt = true; }),
         true, true, true, false},
        {"class teacher with 22, current term, late term", lzEingabe(klassenlehrer), true, true, false, true},
        {"class teacher with 22, current term, early term",
         mit(lzEingabe(klassenlehrer), [](auto &e) { e.Abschnitt = 1; }), true, true, true, true},
        {"class teacher with 22, earlier term",
         mit(lzEingabe(klassenlehrer), [](auto &e) { e.Schuljahresabschnitts_ID = lzFrueher; }), false, false,
         false, true},
        {"class teacher with 22, other class",
         mit(lzEingabe(klassenlehrer), [](auto &e) { e.Klassen_ID = 8; }), false, false, false, true},
        {"class teacher without 22", lzEingabe(ohne22), false, false, false, true},
        {"subject teacher, own row", mit(lzEingabe(fachlehrer), [](auto &e) { e.Fachlehrer_ID = lzLehrer; }),
         false, true, false, true},
        {"subject teacher, other row", lzEingabe(fachlehrer), false, false, false, true},
        {"subject teacher, own row, earlier term",
         mit(lzEingabe(fachlehrer),
             [](auto &e) { e.Fachlehrer_ID = lzLehrer, e.Schuljahresabschnitts_ID = lzFrueher; }),
         false, false, false, true},
        {"no teacher linked never matches a row without teacher",
         mit(lzEingabe(fachlehrer, 0), [](auto &e) { e.Fachlehrer_ID = 0; }), false, false, false, true},
        {"further course teacher by teacher ID",
         mit(lzEingabe(fachlehrer),
             [](auto &e) {
                 // Teacher 12 stands second in the list, so looking at the first entry would not
                 // do. This way in opens Noten but leaves Struktur closed.
                 e.KursLehrerIDs = {5, lzLehrer}, e.NoteneingabeAlle = e.KurslehrerZeigen = true;
             }),
         false, true, false, true},
        {"further course teacher, settings off",
         mit(lzEingabe(fachlehrer),
             [](auto &e) {
                 e.KursLehrerIDs = {5, lzLehrer};
             }),
         false, false, false, true},
        // the login "mue" is a prefix of "mueller (MÜ)" in the shown list, but his teacher is not
        // among the course's teachers
        {"login that is a prefix is not recognised",
         mit(lzEingabe(fachlehrer, 13),
             [](auto &e) {
                 // The user is teacher 13 and the list holds 5 and 12. Both settings are on, so
                 // the refusal has to come from comparing the IDs.
                 e.KursLehrerIDs = {5, lzLehrer}, e.NoteneingabeAlle = e.KurslehrerZeigen = true;
             }),
         false, false, false, true},
        {"early term of two: taught before, term 1",
         mit(lzEingabe(klassenlehrer), [](auto &e) { e.Abschnitt = 1, e.VorherAbgeschl = true; }), true, true,
         true, true},
        {"taught before, term 2 of two",
         mit(lzEingabe(klassenlehrer), [](auto &e) { e.Abschnitt = 2, e.VorherAbgeschl = true; }), false,
         false, false, true},
        {"four terms: taught before, term 2",
         mit(lzEingabe(klassenlehrer),
             [](auto &e) { e.AnzahlAbschnitte = 4, e.Abschnitt = 2, e.VorherAbgeschl = true; }),
         true, true, true, true},
        {"four terms: taught before, term 3",
         mit(lzEingabe(klassenlehrer),
             [](auto &e) { e.AnzahlAbschnitte = 4, e.Abschnitt = 3, e.VorherAbgeschl = true; }),
         false, false, false, true},
        {"class teacher, locked", mit(lzEingabe(klassenlehrer), [](auto &e) { e.Gesperrt = true; }), false,
         false, false, true},
        {"subject teacher, own row, locked",
         mit(lzEingabe(fachlehrer), [](auto &e) { e.Fachlehrer_ID = lzLehrer, e.Gesperrt = true; }), false,
         false, false, true},
        {"nobody signed in", mit(lzEingabe(admin), [](auto &e) { e.Benutzer = TBenutzerRechte{}; }), false,
         false, false, false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        const TLeistungsZeilenRechte r = LeistungsZeilenRechte(f.e);
        EXPECT_EQ(r.Struktur, f.struktur);
        EXPECT_EQ(r.Noten, f.noten);
        EXPECT_EQ(r.VorherAbgeschl, f.vorher);
        EXPECT_EQ(r.MenueSetzen, f.menue);
        // The cases that expect MenueSetzen to be false, such as the administrator's, say nothing
        // about the other menu flags.
        if (r.MenueSetzen) {
            // the menu entries are decided before the lock and the taught-before check
            const bool aktuell = f.e.Schuljahresabschnitts_ID == lzAkt;
            EXPECT_EQ(r.FachFehlzeit, r.Foerdermassn);
            if (!aktuell) {
                // Together with the equality above, this rules out FachFehlzeit in an earlier term
                // as well.
                EXPECT_FALSE(r.MahnDatum || r.Foerdermassn);
            }
        }
    }
}

TEST(LeistungsZeilenRegel, Aenderungen)
{
    TLeistungsZeilenRechte nurNoten;
    nurNoten.Noten = true;
    TLeistungsZeilenRechte alles;
    // Noten is enough for editing, while inserting and deleting are refused without Struktur.
    alles.Struktur = alles.Noten = true;
    struct Fall
    {
        TLeistungsZeilenRechte r;
        TLeistungsAenderung art;
        // The lock is an argument of its own: with the same rights it stops inserting and deleting
        // but lets editing through. For editing, the lock has to be worked into the rights
        // beforehand, as LeistungsZeilenRechte does with Gesperrt.
        bool gesperrt, erlaubt;
    };
    const Fall faelle[] = {
        {nurNoten, TLeistungsAenderung::Bearbeiten, false, true},
        {nurNoten, TLeistungsAenderung::Einfuegen, false, false},
        {nurNoten, TLeistungsAenderung::Loeschen, false, false},
        {alles, TLeistungsAenderung::Loeschen, false, true},
        {alles, TLeistungsAenderung::Loeschen, true, false},
        {alles, TLeistungsAenderung::Einfuegen, true, false},
        {alles, TLeistungsAenderung::Bearbeiten, true, true},
        {TLeistungsZeilenRechte{}, TLeistungsAenderung::Bearbeiten, false, false},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(LeistungsAenderungErlaubt(f.r, f.art, f.gesperrt), f.erlaubt);
}

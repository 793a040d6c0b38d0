// The main window's ends of group processing for the current student: the overview's concluded
// subjects through the dialog registry (rights tested there), the preset limit grade from the
// settings, the exam grade levels, and the remark editor in its group mode.

#include <QComboBox>
#include <QSharedPointer>

#include <gtest/gtest.h>

#include "groups/dialoge/optionsdialoge.h"
#include "groups/dialoge/zeugnisbemablauf.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/tests/gruppenfixschule.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/card/uebersichtbefehle.h"
#include "mainwindow/editorstart.h"
#include "mainwindow/gruppen/pruefungsnoten.h"
#include "mainwindow/options/optionen.h"
#include "mainwindow/startprozesse.h"
#include "ui/modalhook.h"

using namespace mainwindow;

namespace {

// Each case runs two steps: school form and grade give the exam level, and that level together
// with the school form gives the permitted kinds of grade and the kind of exam.
TEST(Pruefungsnoten, ExamGradeLevelAndFetchKinds)
{
    struct Fall
    {
        // The school form and the grade as text go in; pruefung is the expected level, where 0
        // means that the grade has no exam.
        TSchulForm sf;
        const char *jg;
        int pruefung;
        const char *arten, *art;
    };
    // EF leads to 11 for sfGY, sfGE and sfBA but to 0 for sfR, and only level 11 gives KA and ZK.
    // Levels 0 and 10 both give VKA and ZP10. The grade " 10 " shows that blanks around it are
    // ignored.
    const Fall faelle[] = {
        {sfGY, "10", 10, "VKA", "ZP10"}, {sfGY, "EF", 11, "KA", "ZK"},  {sfGE, "EF", 11, "KA", "ZK"},
        {sfBA, "EF", 11, "KA", "ZK"},    {sfR, "EF", 0, "VKA", "ZP10"}, {sfR, "10", 10, "VKA", "ZP10"},
        {sfGY, "09", 0, "VKA", "ZP10"},  {sfH, " 10 ", 10, "VKA", "ZP10"},
    };
    for (const Fall &f : faelle) {
        const int p = gruppen::ZP10PruefungsJahrgang(f.sf, QString::fromLatin1(f.jg));
        EXPECT_EQ(p, f.pruefung) << f.jg;
        // Takes the computed level p, not the expected one, so an error in the first step can show
        // up in the second as well.
        const gruppen::TZP10HolArt a = gruppen::ZP10HolArt(f.sf, p);
        EXPECT_EQ(a.erlaubteNotenarten, QString::fromLatin1(f.arten)) << f.jg;
        EXPECT_EQ(a.pruefungsArt, QString::fromLatin1(f.art)) << f.jg;
    }
    // Only the registration of the names is checked here; none of these dialogs is called.
    for (const char *n : {gruppen::DlgNotenHolOptionen, gruppen::DlgGliederungDHolOptionen,
                          gruppen::GruppeBKNotenAusTL, gruppen::GruppeZP10NotenAusTL, GruppeAbgeschlFaecherHolen,
                          GruppeAbgeschlFaecherLoeschen})
        EXPECT_TRUE(StartDialogRegistriert(QString::fromLatin1(n))) << n;
}

// The editor's group mode: no placeholder filled, the kind's phrase group and limit.
TEST(ZeugnisBemGruppe, EditorInGroupMode)
{
    // The registry returns a pointer to a callable, null for an unregistered name, which is why it
    // is checked here and dereferenced for the call below.
    const groups::TGruppenOptionen *editor = groups::GruppenOptionen(QString::fromLatin1(groups::ZeugnisBemEditor));
    ASSERT_NE(editor, nullptr);
    struct Fall
    {
        bool ok;
        QStringList zeilen;
    };
    for (const Fall &f : {Fall{true, {QStringLiteral("A"), QStringLiteral("B")}}, Fall{false, {}}}) {
        // Lives outside the fake editor, because the factory hands that object over as a
        // unique_ptr and it may be gone when the checks read the request.
        TEditorAuftrag gesehen;
        class Fake : public IBemerkungsEditor
        {
        public:
            Fake(TEditorAuftrag &g, const Fall &f) : m_g(g), m_f(f) {}
            std::optional<QStringList> Bearbeiten(const TEditorAuftrag &a) override
            {
                m_g = a;
                // An empty optional stands for a cancelled editor, which the caller must pass on
                // as no answer; otherwise the lines come back under "Zeilen".
                return m_f.ok ? std::optional<QStringList>(m_f.zeilen) : std::nullopt;
            }
            TEditorAuftrag &m_g;
            const Fall &m_f;
        };
        // The registered factory is kept, because registering the fake takes its place for the
        // whole process.
        const EditorFabrik vorher = EditorHolen();
        EditorRegistrieren(QString::fromLatin1(REMARK_EDITOR),
                           [&](QWidget *) { return std::make_unique<Fake>(gesehen, f); });
        const auto antwort = (*editor)(groups::ZeugnisBemEditorVorgaben(1, false));
        // Put back before the first check, so that a failing ASSERT cannot leave a factory behind
        // that refers to local variables of this loop.
        EditorRegistrieren(QString::fromLatin1(REMARK_EDITOR), vorher);
        EXPECT_TRUE(gesehen.Gruppenweise);
        EXPECT_EQ(gesehen.FloskelObergruppe, QStringLiteral("ASV"));
        EXPECT_EQ(gesehen.Titel, QStringLiteral("Gruppenweise Eingabe von Zeugnisbemerkungen"));
        ASSERT_EQ(antwort.has_value(), f.ok);
        if (f.ok)
            EXPECT_EQ(antwort->value(QStringLiteral("Zeilen")).toStringList(), f.zeilen);
    }
}

// Connects the global group action to the test school: connection, rights and school term come
// from callbacks that read this fixture.
class GruppenBruecken : public gruppenfix::GruppenSchule
{
protected:
    void SetUp() override
    {
        GruppenSchule::SetUp();
        // The base may have skipped or failed, and then the school data used below is not there.
        if (IsSkipped() || HasFatalFailure())
            return;
        groups::GruppenAktionErzeugen();
        groups::TGruppenAktion &e = *groups::GruppenAktion;
        e.listenQuelle = [this] {
            groups::TListenAbfrage q;
            q.connection = &con();
            return q;
        };
        // Reads the member at each call, so a test changes the rights simply by assigning to
        // rechte.
        e.benutzerRechte = [this] { return rechte; };
        // Copied into the callback by value, because this local variable is gone when the callback
        // runs.
        const int akt = sja.at(2);
        e.schulRahmen = [akt] {
            groups::TSchulRahmen r;
            r.sf = sfGY;
            r.aktAbschnittID = akt;
            r.aktSchuljahr = 2024;
            r.aktAbschnitt = 1;
            return r;
        };
        rechte.Angemeldet = true;
    }
    void TearDown() override
    {
        // Released before the base is torn down, because the callbacks refer to its connection.
        // GoogleTest calls TearDown even when SetUp returned early.
        groups::GruppenAktionFreigeben();
        GruppenSchule::TearDown();
    }
    TBenutzerRechte rechte;
};

// The overview's fetch and delete of concluded subjects for the current student: only with the
// grade right, each student's rows in one transaction.
TEST_P(GruppenBruecken, ConcludedSubjectsOfTheOverview)
{
    const int ku = fach(QStringLiteral("KU"), {}, false, true);
    const int a = fx->schueler(QStringLiteral("Anna"), sja.at(2), QStringLiteral("08a"), jg.value("08"));
    const int alt = abschnitt(a, 1, QStringLiteral("07"));
    const int ziel = abschnitt(a, 2, QStringLiteral("08"));
    // The grade lies only in the earlier section, so the target section starts with 0 rows and
    // each row counted there comes from a fetch.
    leistung(alt, ku, QStringLiteral("2"));
    const auto zeilen = [&] {
        return anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=?"), {ziel});
    };
    // With the limit 3- the stored grade 2 is good enough to be fetched.
    const QVariantMap holen{{QStringLiteral("Schueler_IDs"), QVariantList{a}},
                            {QStringLiteral("Jahr"), 2024},
                            {QStringLiteral("Abschnitt"), 1},
                            {QStringLiteral("Fach_ID"), QVariant()},
                            {QStringLiteral("Notengrenze"), QStringLiteral("3-")},
                            {QStringLiteral("NurFachklasse"), false},
                            {QStringLiteral("NachKursart"), false},
                            {QStringLiteral("NurGliederung"), false},
                            {QStringLiteral("Bemerkungen"), false}};
    const QVariantMap loeschen{{QStringLiteral("Schueler_IDs"), QVariantList{a}}};
    struct Schritt
    {
        const char *was;
        bool recht23;
        int zeilenDanach;
    };
    // The steps build on each other and must stay in this order: the refused deletion needs the
    // row fetched before it, and the last step removes that row. The expected counts are 0, 1, 1,
    // 1, 0.
    const Schritt schritte[] = {
        {"holen", false, 0}, // no grade right: nothing
        {"holen", true, 1},  {"holen", true, 1}, // a second fetch adds nothing
        {"loeschen", false, 1}, {"loeschen", true, 0},
    };
    for (const Schritt &s : schritte) {
        rechte.Rechte = s.recht23 ? QSet<int>{23} : QSet<int>{};
        const bool holenSchritt = QByteArray(s.was) == "holen";
        StartDialogAufrufen(QString::fromLatin1(holenSchritt ? GruppeAbgeschlFaecherHolen : GruppeAbgeschlFaecherLoeschen),
                            holenSchritt ? holen : loeschen);
        EXPECT_EQ(zeilen(), s.zeilenDanach) << s.was << s.recht23;
    }
}

// The preset limit grade of the concluded-subject options comes from the settings, which the
// program options' field sets for this run.
TEST_P(GruppenBruecken, LimitGradeFromTheSettings)
{
    struct Fall
    {
        const char *einstellung, *gezeigt;
    };
    // " 5 " is shown as 5 without its blanks, while 7, an empty text and x all fall back to 3.
    for (const Fall &f : {Fall{"2", "2"}, Fall{" 5 ", "5"}, Fall{"7", "3"}, Fall{"", "3"}, Fall{"x", "3"}}) {
        optionen::MindestnoteGeholteFaecher() = QString::fromLatin1(f.einstellung);
        // The setting keeps the text exactly as entered, blanks included; the clean-up happens
        // only when the dialog is filled.
        EXPECT_EQ(TessilSettings->FMindestNoteAbgeschlFach, QString::fromLatin1(f.einstellung));
        QString gezeigt;
        // Reads the preset grade while the dialog exists and then rejects it, so no options are
        // confirmed.
        const ui::ModalAnswerer alt = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            if (auto *d = qobject_cast<groups::TFrm_ABGeschlFaecherOptionen *>(r.dialog))
                gezeigt = d->cbxGrenzNote->currentText();
            return int(QDialog::Rejected);
        });
        TDialogErgebnis ergebnis(new QVariantMap);
        StartDialogAufrufen(QString::fromLatin1(DlgAbgeschlFaecherOptionen),
                            {{QStringLiteral("Text"), QStringLiteral("?")},
                             {QStringLiteral("Ergebnis"), QVariant::fromValue(ergebnis)}});
        (*groups::GruppenOptionen(QStringLiteral("TFrm_ABGeschlFaecherOptionen")))({});
        // The former answerer returns before gezeigt, which the temporary one refers to, goes out
        // of scope.
        ui::setModalAnswerer(alt);
        EXPECT_EQ(gezeigt, QString::fromLatin1(f.gezeigt)) << f.einstellung;
    }
    // The setting outlives the test, so the last case's x must not reach the next one.
    optionen::MindestnoteGeholteFaecher().clear();
}

// Runs each TEST_P of the fixture once per database; the plain tests above run only once.
INSTANTIATE_TEST_SUITE_P(Datenbanken, GruppenBruecken,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace

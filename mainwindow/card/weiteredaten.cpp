/*
 * Builds the card's boxes for personal data, origin and leaving, and supplies GrundAuswahl, the
 * combo for leaving reasons that the box of the previous school uses too. Most controls are bound
 * to fields through the binder m_felder, whose anzeigen loads them from the student row. Controls
 * with rules of their own, such as the leaving qualification and the reason, read the row
 * themselves and write only after a check of the right and a successful AktSchueler->Aktivieren.
 * The personal and origin boxes end their setup with the school form's layout rules, which find
 * controls by name, so the names must be set before that call.
 */
#include "mainwindow/card/weiteredaten.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "core/datamodule/dm1.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/messagedialog.h"
#include "mainwindow/card/erzieherseite.h"
#include "mainwindow/card/formzeile.h"
#include "mainwindow/card/weitereseiten.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/schuelerliste.h"
#include "masterdata/lehrerbearbeitenfelder.h"
#include "signin/settings.h"
#include "students/personaldatenzusatz.h"
#include "students/schueler.h"

namespace mainwindow {

namespace {

// The layout must already sit on a widget, because the check box takes form->parentWidget() as its
// parent. The empty label puts the box into the field column, in line with the inputs above it.
// Captions are read as UTF-8 for their umlauts, while field and object names are plain ASCII.
QCheckBox *wdHaken(TFeldBinder &felder, QFormLayout *form, const char *feld, const char *caption,
                   const char *name)
{
    QCheckBox *c = felder.check(QString::fromLatin1(feld), QString::fromUtf8(caption), form->parentWidget());
    c->setObjectName(QString::fromLatin1(name));
    form->addRow(QString(), c);
    return c;
}

// The caller names the table as a pointer to member, for example &rest::TDM_REST::mtblStaat, so
// the test for a missing REST module stands in one place. The lists then receive null as their
// table.
db::Dataset *wdRest(db::MemTable *rest::TDM_REST::*tabelle)
{
    return rest::DM_REST ? rest::DM_REST->*tabelle : nullptr;
}

// Gives back two things: the box, to be used as parent for the controls, and through form its
// layout, which the box owns. form must point to a valid pointer.
QGroupBox *wdBox(const char *name, const char *titel, QWidget *parent, QFormLayout **form)
{
    auto *g = new QGroupBox(QString::fromUtf8(titel), parent);
    g->setObjectName(QString::fromLatin1(name));
    *form = new QFormLayout(g);
    return g;
}

} // namespace

// Chooses only the text the nationality lists show, the adjective or the country's name. The
// stored key comes from "codeDEStatis" in both cases, so switching the setting leaves the student
// data unchanged.
QString StaatAnzeigeFeld(bool staatAdjektiv)
{
    return staatAdjektiv ? QStringLiteral("staatsangehoerigkeit") : QStringLiteral("bezeichnungSuche");
}

// ---------------------------------------------------------------- Weitere Daten

TWeitereDatenInhalt::TWeitereDatenInhalt(QWidget *parent) : TSchuelerFormInhalt(parent, QStringLiteral("pnlWeitereDaten"))
{
}

void TWeitereDatenInhalt::Einrichten(TSchuelerKartei &kartei)
{
    // When this declines, the form is left as it is; the code below relies on a fresh m_form and
    // m_felder.
    if (!FormNeuAufbauen(kartei))
        return;
    TFeldBinder &f = *m_felder;
    // two columns: birth and origin on the left, school and catalogues on the right
    auto *raster = new QGridLayout(m_form);
    raster->setContentsMargins(0, 0, 0, 0);
    auto *links = new QFormLayout;
    auto *rechts = new QFormLayout;
    auto *links_ = new QWidget(m_form);
    auto *rechts_ = new QWidget(m_form);
    // The layouts must be set on their widgets before the first wdHaken call, which asks the
    // layout for its parent widget.
    links_->setLayout(links);
    rechts_->setLayout(rechts);
    links->setContentsMargins(0, 0, 0, 0);
    rechts->setContentsMargins(0, 0, 0, 0);
    raster->addWidget(links_, 0, 0);
    raster->addWidget(rechts_, 0, 1);

    BenannteZeile(links, "lblZusatz", "Alle Vornamen:", f.text(QStringLiteral("Zusatz"), links_), "edZusatz");
    // Kept as a member because eventFilter recognises the birth date field by comparing pointers.
    edGeburtsdatum =
        BenannteZeile(links, "lblGeburtsdatum", "Geburtsdatum:", f.text(QStringLiteral("Geburtsdatum"), links_),
                "edGeburtsdatum");
    BenannteZeile(links, "lblGeburtsort", "Geburtsort:", f.text(QStringLiteral("Geburtsort"), links_),
            "edGeburtsort");
    BenannteZeile(links, "lblGeburtsname", "Geburtsname:", f.text(QStringLiteral("Geburtsname"), links_),
            "edGeburtsname");
    // The field stores the key and the list shows the text: a stored "4" appears as "weiblich".
    lcbxGeschlecht = BenannteZeile(links, "lblGeschlecht", "Geschlecht:",
                             f.auswahl(QStringLiteral("Geschlecht"),
                                       {{QStringLiteral("3"), QStringLiteral("männlich")},
                                        {QStringLiteral("4"), QStringLiteral("weiblich")},
                                        {QStringLiteral("5"), QStringLiteral("divers")},
                                        {QStringLiteral("6"), QStringLiteral("ohne Angabe")}},
                                       links_),
                             "lcbxGeschlecht");
    // Without loaded settings the condition is false, and the lists show country names.
    const QString staatText = StaatAnzeigeFeld(TessilSettings && TessilSettings->FStaatAdjektiv);
    db::Dataset *staaten = wdRest(&rest::TDM_REST::mtblStaat);
    // Both nationality lists draw on the same table and the same text field; they differ only in
    // the student field they write.
    lcbxStaat = BenannteZeile(links, "lblStaat", "1. Staatsangehörigkeit:",
                        f.liste(QStringLiteral("StaatKrz"), staaten, QStringLiteral("codeDEStatis"),
                                staatText, links_, QStringLiteral(" ")),
                        "lcbxStaat");
    lcbxStaat2 = BenannteZeile(links, "lblStaat2", "2. Staatsangehörigkeit:",
                         f.liste(QStringLiteral("StaatKrz2"), staaten, QStringLiteral("codeDEStatis"),
                                 staatText, links_, QStringLiteral(" ")),
                         "lcbxStaat2");
    lcbxReligion = BenannteZeile(links, "lblReligion", "Religionszugehörigkeit:",
                           f.liste(QStringLiteral("Religion_ID"), DM1->qryKonfession, QStringLiteral("ID"),
                                   QStringLiteral("Bezeichnung"), links_, QStringLiteral(" ")),
                           "lcbxReligion");
    BenannteZeile(links, "lblReligionAbmeldung",
            "Abmeldung Religionsunterricht:", f.text(QStringLiteral("Religionsabmeldung"), links_),
            "edReligionAbmeldung");
    BenannteZeile(links, "lblReligionAnmeldung",
            "Anmeldung Religionsunterricht:", f.text(QStringLiteral("Religionsanmeldung"), links_),
            "edReligionAnmeldung");
    wdHaken(f, links, "KonfDruck", "Konfession auf Zeugnis", "chbxKonfDruck");

    BenannteZeile(rechts, "lblAufnahmedatum", "Aufnahmedatum:", f.text(QStringLiteral("Aufnahmedatum"), rechts_),
            "edAufnahmedatum");
    BenannteZeile(rechts, "lblBeginnBildungsgang",
            "Beginn Bildungsgang:", f.text(QStringLiteral("BeginnBildungsgang"), rechts_),
            "edBeginnBildungsgang");
    BenannteZeile(rechts, "lblSportbefreiung", "Sportbefreiung:",
            f.liste(QStringLiteral("Sportbefreiung_ID"), DM1->qrySpOrtbefreiung, QStringLiteral("ID"),
                    QStringLiteral("Bezeichnung"), rechts_, QStringLiteral(" ")),
            "lcbxSportbefreiung");
    BenannteZeile(rechts, "lblFahrschueler", "Fahrschüler-Art:",
            f.liste(QStringLiteral("Fahrschueler_ID"), DM1->qryFahrSchuelerArt, QStringLiteral("ID"),
                    QStringLiteral("Bezeichnung"), rechts_, QStringLiteral(" ")),
            "lcbxFahrschueler");
    {
        // the stop with its "+" (shown by the layout rules with right 82 at the main site)
        auto *zeile = new QWidget(rechts_);
        // Edit and button share one row, so the label is made by hand with object name and buddy.
        auto *zl = new QHBoxLayout(zeile);
        zl->setContentsMargins(0, 0, 0, 0);
        lcbxHaltestelle = f.liste(QStringLiteral("Haltestelle_ID"), DM1->qryHaltesTelle, QStringLiteral("ID"),
                                  QStringLiteral("Bezeichnung"), zeile, QStringLiteral(" "));
        lcbxHaltestelle->setObjectName(QStringLiteral("lcbxHaltestelle"));
        btnHaltesTelleHinzu = new QPushButton(QStringLiteral("+"), zeile);
        btnHaltesTelleHinzu->setObjectName(QStringLiteral("btnHaltesTelleHinzu"));
        btnHaltesTelleHinzu->setToolTip(QStringLiteral("Neue Haltestelle"));
        btnHaltesTelleHinzu->setFixedWidth(28);
        zl->addWidget(lcbxHaltestelle, 1);
        zl->addWidget(btnHaltesTelleHinzu);
        auto *l = new QLabel(QStringLiteral("Haltestelle:"), rechts_);
        l->setObjectName(QStringLiteral("lblHaltestelle"));
        l->setBuddy(lcbxHaltestelle);
        rechts->addRow(l, zeile);
        connect(btnHaltesTelleHinzu, &QPushButton::clicked, this, [this] { HaltestelleHinzu(); });
    }
    // the save derives it from the birth date
    f.nurAnzeige(wdHaken(f, rechts, "Volljaehrig", "Volljährig", "chbxVolljaehrig"));
    wdHaken(f, rechts, "SchulpflichtErf", "Schulpflicht erfüllt", "chbxSchulpflicht");
    // the layout rules show it for the upper levels and the vocational schools, and name it there
    wdHaken(f, rechts, "BerufsschulpflErf", "Berufsschulpflicht erf.", "chbxBerufsSchulpflichtErf");
    wdHaken(f, rechts, "JVA", "Schüler in JVA", "chbxJVA");
    wdHaken(f, rechts, "Aussiedler", "Spätaussiedler", "chbxAussiedler");
    wdHaken(f, rechts, "Bafoeg", "BAFöG", "chbxBafoeg");
    wdHaken(f, rechts, "MasernImpfnachweis", "Masernschutz-Nachweis", "chbxMasernImpfnachweis");

    // entering the birth date of a new student first looks for the same student in the school
    edGeburtsdatum->installEventFilter(this);
    f.anzeigen();
    // the school form's rules address these controls by name
    if (EigeneSchuleObj)
        kartei.IndividualdatenLayoutAnpassen(EigeneSchuleObj->SF(), kartei.Umgebung().FotoImHauptfenster);
}

// The binder reloads the fields; the "+" is not bound to one, so its right has to be asked here.
// Both tests cover a call before Einrichten.
void TWeitereDatenInhalt::Zeigen()
{
    if (m_felder)
        m_felder->anzeigen();
    if (btnHaltesTelleHinzu)
        btnHaltesTelleHinzu->setEnabled(darf(12));
}

bool TWeitereDatenInhalt::HaltestelleHinzu()
{
    TBasisObjekt *haltestellen = KatalogObjekt(QStringLiteral("HaltestelleObjekt"));
    // Needs an open query with at least one record, since the new stop is written into the current
    // student at the end.
    db::Query *q = DM1 && DM1->qrySchueler->isActive() && !DM1->qrySchueler->isEmpty() ? DM1->qrySchueler : nullptr;
    if (!haltestellen || !q || !AktSchueler || !darf(12))
        return false;
    // the student goes into edit mode before the catalogue is asked
    if (!AktSchueler->Aktivieren())
        return false;
    const QString id = haltestellen->NeuerWert();
    // Without a new stop the row stays activated but no field has changed.
    if (id.isEmpty())
        return false;
    // The lookup must be read anew first, because the text for the new entry is taken from it just
    // below.
    DM1->LookupListenAktualisieren(DM1->qryHaltesTelle);
    // The combo may not know the new stop yet. The test by ID prevents a second entry if the
    // refresh has already added it.
    if (lcbxHaltestelle->findData(id) < 0)
        lcbxHaltestelle->addItem(
            DM1->byKey(DM1->qryHaltesTelle, QStringLiteral("ID"), id.toLongLong(), QStringLiteral("Bezeichnung"))
                .toString(),
            id);
    // The new ID arrives as text, but the field takes a number, hence the conversion. The reload
    // that follows makes the combo show the stop just stored.
    const bool ok = q->fieldByName(QStringLiteral("Haltestelle_ID"))->setValue(id.toLongLong());
    m_felder->anzeigen();
    return ok;
}

bool TWeitereDatenInhalt::eventFilter(QObject *o, QEvent *e)
{
    // Reacts to the focus entering the field, before anything is typed. The student list is
    // searched for in the same top-level window; without one the check is skipped.
    if (o == edGeburtsdatum && e->type() == QEvent::FocusIn)
        if (auto *liste = window()->findChild<TSchuelerListe *>())
            liste->DoppelteNeuaufnahmePruefen();
    // The event is passed on in every case, so the field receives its focus as usual.
    return TKarteiSeitenInhalt::eventFilter(o, e);
}

// ---------------------------------------------------------------- Individualdaten II: origin

THerkunftInhalt::THerkunftInhalt(QWidget *parent) : TSchuelerFormInhalt(parent, QStringLiteral("pnlHerkunft"))
{
}

// Builds five boxes in a grid of two columns. Each is made by wdBox and filled by the binder, so
// no control here has a write path of its own; values are loaded by f.anzeigen at the end.
void THerkunftInhalt::Einrichten(TSchuelerKartei &kartei)
{
    if (!FormNeuAufbauen(kartei))
        return;
    TFeldBinder &f = *m_felder;
    auto *lay = new QGridLayout(m_form);
    lay->setContentsMargins(0, 0, 0, 0);
    const QString land = QStringLiteral("bezeichnungSuche");
    db::Dataset *staaten = wdRest(&rest::TDM_REST::mtblStaat);
    // The blank serves as the text of the entry without a value in the fixed lists below, where it
    // is paired with an empty key.
    const QString leer = QStringLiteral(" ");

    QFormLayout *mig = nullptr;
    QGroupBox *gbMig = wdBox("gbMigrationshintergrund", "Migrationshintergrund", m_form, &mig);
    // The three countries of birth differ only in field, caption and object name, so one loop
    // builds them on the same table of states.
    for (const auto &[feld, caption, name] :
         {std::tuple{"GeburtslandSchueler", "Geburtsland:", "lcbxGeburtsland"},
          std::tuple{"GeburtslandMutter", "Geburtsland der Mutter:", "lcbxGeburtslandMutter"},
          std::tuple{"GeburtslandVater", "Geburtsland des Vaters:", "lcbxGeburtslandVater"}})
        BenannteZeile(
            mig, "", caption,
            f.liste(QString::fromLatin1(feld), staaten, QStringLiteral("codeDEStatis"), land, gbMig, leer),
            name);
    BenannteZeile(mig, "lblJahrZuzug", "Zuzugsjahr:", f.text(QStringLiteral("JahrZuzug"), gbMig), "edJahrZuzug");
    BenannteZeile(mig, "lblVerkehrssprache", "Verkehrssprache in der Familie:",
            f.liste(QStringLiteral("VerkehrsspracheFamilie"), wdRest(&rest::TDM_REST::mtblVerkehrssprachen),
                    QStringLiteral("kuerzel"), QStringLiteral("bezeichnung"), gbMig, leer),
            "lcbxVerkehrssprache");
    // Three states are kept apart: "+" for yes, "-" for no and an empty key for not stated. A
    // check box could not show the third.
    BenannteZeile(mig, "lblMigrationshintergrund", "Migrationshintergrund:",
            f.auswahl(QStringLiteral("Migrationshintergrund"),
                      {{QString(), leer},
                       {QStringLiteral("+"), QStringLiteral("Ja")},
                       {QStringLiteral("-"), QStringLiteral("Nein")}},
                      gbMig),
            "cbxMigrationshintergrund");
    lay->addWidget(gbMig, 0, 0);

    QFormLayout *vor = nullptr;
    QGroupBox *gbVor = wdBox("gbVorSchuleentwicklung", "Vorschulentwicklung", m_form, &vor);
    BenannteZeile(vor, "lblDauerKindergarten", "Dauer des Kindergartenbesuches:",
            f.liste(QStringLiteral("DauerKindergartenbesuch"),
                    wdRest(&rest::TDM_REST::mtblASDDauerKindergartenbesuch), QStringLiteral("schluessel"),
                    QStringLiteral("text"), gbVor, leer),
            "lcbxDauerKindergarten");
    BenannteZeile(vor, "lblKindergarten", "Name des Kindergartens:",
            f.liste(QStringLiteral("Kindergarten_ID"), DM1->qryKindergarten, QStringLiteral("ID"),
                    QStringLiteral("Bezeichnung"), gbVor, leer),
            "lcbxKindergarten");
    wdHaken(f, vor, "VerpflichtungSprachfoerderkurs", "Verpflichtung zur Teilnahme an Sprachförderkurs",
            "chbxVerpflichtungSprachfoerderkurs");
    wdHaken(f, vor, "TeilnahmeSprachfoerderkurs", "Teilnahme an Sprachförderkurs",
            "chbxTeilnahmeSprachfoerderkurs");
    lay->addWidget(gbVor, 0, 1);

    QFormLayout *gs = nullptr;
    // Object names are compared with case, so a lookup must use exactly this spelling with its
    // capital B.
    QGroupBox *gbGs = wdBox("gBGrundschulbesuch", "Grundschulbereich", m_form, &gs);
    BenannteZeile(gs, "lblEinschulungsart", "Einschulungsart:",
            f.liste(QStringLiteral("EinschulungsartASD"), wdRest(&rest::TDM_REST::mtblEinschulungsart),
                    QStringLiteral("kuerzel"), QStringLiteral("bezeichnung"), gbGs, leer),
            "cbxEinschulungsartASD");
    BenannteZeile(gs, "lblEinschulungsjahr", "Einschulungsjahr:", f.text(QStringLiteral("Einschulungsjahr"), gbGs),
            "edEinschulungsjahr");
    BenannteZeile(gs, "lblUebergangsempfehlungJG5", "Übergangsempfehlung für Jg. 5:",
            f.liste(QStringLiteral("Uebergangsempfehlung_JG5"),
                    wdRest(&rest::TDM_REST::mtblASDUebergangsempfehlungJg5), QStringLiteral("kuerzel"),
                    QStringLiteral("text"), gbGs, leer),
            "lucbxUebergangsempfehlungJG5");
    // Only 2 and 3 can be chosen besides the empty entry, so no other number can be entered here.
    BenannteZeile(gs, "lblEPJahre", "EP-Jahre:",
            f.auswahl(QStringLiteral("EPJahre"),
                      {{QString(), leer},
                       {QStringLiteral("2"), QStringLiteral("2")},
                       {QStringLiteral("3"), QStringLiteral("3")}},
                      gbGs),
            "edEPJahre");
    lay->addWidget(gbGs, 1, 0);

    QFormLayout *s1 = nullptr;
    QGroupBox *gbS1 = wdBox("gbSekundarstufeI", "Sekundarstufe I", m_form, &s1);
    BenannteZeile(s1, "lblJahrWechselSI",
            "Jahr des Wechsels in Sek.I:", f.text(QStringLiteral("JahrWechsel_SI"), gbS1), "edJahrWechselSI");
    BenannteZeile(s1, "lblErsteSchulformSI", "Erste Schulform in Sek.I:",
            f.liste(QStringLiteral("ErsteSchulform_SI"), wdRest(&rest::TDM_REST::mtblASDErsteSchulformSI),
                    QStringLiteral("kuerzel"), QStringLiteral("text"), gbS1, leer),
            "lcbxErsteSchulformSI");
    BenannteZeile(s1, "lblJahrWechselSII",
            "Jahr des Wechsels in Sek.II:", f.text(QStringLiteral("JahrWechsel_SII"), gbS1),
            "edJahrWechselSII");
    lay->addWidget(gbS1, 1, 1);

    QFormLayout *sonst = nullptr;
    QGroupBox *gbSonst = wdBox("gbSonstiges", "Sonstiges", m_form, &sonst);
    wdHaken(f, sonst, "SchulbuchgeldBefreit", "Vom Schulbuchgeld befreit", "chbxSchulbuchgeldBefreit");
    lay->addWidget(gbSonst, 2, 0);

    // Values are loaded first; the layout rules come last because they look for the controls built
    // above by name. Without an own school they are left out, and the boxes stay as built.
    f.anzeigen();
    if (EigeneSchuleObj)
        kartei.IndividualdatenLayoutAnpassen(EigeneSchuleObj->SF(), kartei.Umgebung().FotoImHauptfenster);
}

void THerkunftInhalt::Zeigen()
{
    if (m_felder)
        m_felder->anzeigen();
}

// ---------------------------------------------------------------- Schulbesuch: leaving

namespace {

// Gives an invalid QVariant when there is no student row or no such field, so conversions chained
// to it yield an empty text instead of failing.
QVariant wdWert(const char *feld)
{
    db::Query *q = SchuelerZeile();
    const db::Field *f = q ? q->findField(QString::fromLatin1(feld)) : nullptr;
    return f ? f->value() : QVariant();
}

} // namespace

// Builds a reason combo that looks after itself: it fills its list on opening, writes a chosen or
// typed text into feld, and follows the student row. The caller supplies the right as a function
// and sets the object name afterwards, which must happen before the list is first opened.
QComboBox *GrundAuswahl(const QString &feld, std::function<bool()> schreibbar, QWidget *parent)
{
    auto *c = new TOeffnerCombo(parent);
    c->setEditable(true);
    // A typed reason goes into the student's field only and does not become an entry of the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    // the reasons as the catalogue holds them when the list opens (the combo carries its name)
    c->vorOeffnen = [](TOeffnerCombo &combo) {
        // The parent is passed and not the combo, so the combo needs a parent that contains it by
        // the time the list opens.
        FuelleBemCombos(combo.parentWidget());
        return true;
    };
    const auto setzen = [feld, schreibbar, c](const QString &text) {
        db::Query *q = SchuelerZeile();
        // Picking an entry and then leaving the field calls this twice with the same text. The
        // comparison stops the second call, and with it a needless activation of the row. Blanks
        // at either end do not count: "Umzug " against a stored "Umzug" writes nothing.
        if (!q || !AktSchueler || q->fieldByName(feld)->asString() == text.trimmed())
            return;
        // If the right is missing or the row cannot be activated, the typed text is replaced by
        // the stored one, so the field never shows a value that was not taken.
        if (!schreibbar() || !AktSchueler->Aktivieren()) {
            c->setEditText(q->fieldByName(feld)->asString());
            return;
        }
        // The right is given as true because schreibbar has just been asked above.
        personaldaten::FeldInBearbeitungSetzen(*q, feld, text.trimmed(), true);
    };
    QObject::connect(c, &QComboBox::activated, c, [c, setzen](int i) { setzen(c->itemText(i)); });
    // editingFinished comes on Enter or when the field loses the focus, so typed text is written
    // once at the end and not with each key.
    QObject::connect(c->lineEdit(), &QLineEdit::editingFinished, c,
                     [c, setzen] { setzen(c->currentText()); });
    // While the user is typing in this field the display is left alone; otherwise a change of
    // another field would overwrite the half-written reason.
    const auto zeigen = [c, feld] {
        if (!c->lineEdit()->hasFocus())
            c->setEditText(wdWert(feld.toLatin1().constData()).toString());
    };
    // The combo is the context object of both connections, so they end when it is destroyed.
    if (db::DataSource *ds = DM1 ? DM1->dataSource(QStringLiteral("dsSchueler")) : nullptr) {
        QObject::connect(ds, &db::DataSource::dataChanged, c, zeigen);
        QObject::connect(ds, &db::DataSource::stateChanged, c, zeigen);
    }
    zeigen();
    return c;
}

TEntlassungInhalt::TEntlassungInhalt(QWidget *parent) : TSchuelerFormInhalt(parent, QStringLiteral("pnlEntlassung"))
{
    // the list of previous schools below takes the page's height
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void TEntlassungInhalt::Einrichten(TSchuelerKartei &kartei)
{
    if (!FormNeuAufbauen(kartei))
        return;
    TFeldBinder &f = *m_felder;
    auto *lay = new QVBoxLayout(m_form);
    lay->setContentsMargins(0, 0, 0, 0);
    QFormLayout *form = nullptr;
    QGroupBox *gb = wdBox("gbEntlassung", "Entlassung von eigener Schule", m_form, &form);
    BenannteZeile(form, "lblEntlassdatum", "Entlassdatum:", f.text(QStringLiteral("Entlassdatum"), gb),
            "edEntlassdatum");
    // The list holds all grade levels of the own school from the start.
    // EntlassjahrgaengeEingrenzen later hides rows of it and removes none.
    lcbxEntlassjahrgang = BenannteZeile(form, "lblEntlassjahrgang", "Entlassjahrgang:",
            f.liste(QStringLiteral("Entlassjahrgang_ID"), DM1->qryEigeneSchule_Jahrgaenge,
                    QStringLiteral("ID"), QStringLiteral("InternKrz"), gb, QStringLiteral(" ")),
            "lcbxEntlassjahrgang");
    // the open list is narrowed to the student's branch, the closed one steps through all
    lcbxEntlassjahrgang->view()->installEventFilter(this);
    // The same helper serves the previous school with "LSEntlassgrund"; here it writes to
    // "Entlassgrund".
    cbxEntlassBem = BenannteZeile(form, "lblEntlassgrund", "Entlassgrund:",
                            GrundAuswahl(
                                QStringLiteral("Entlassgrund"), [this] { return darf(12); }, gb),
                            "cbxEntlassBem");
    {
        // the list shows the qualification's text, the field beside it the stored statistics key
        auto *zeile = new QWidget(gb);
        auto *zl = new QHBoxLayout(zeile);
        zl->setContentsMargins(0, 0, 0, 0);
        // This combo is not bound through m_felder: anzeigen shows its value,
        // AbschlussListeFuellen fills it on opening, and the handler below writes it.
        lcbxAbschluss = new TOeffnerCombo(zeile);
        lcbxAbschluss->setObjectName(QStringLiteral("lcbxAbschluss"));
        QLineEdit *schluessel = f.text(QStringLiteral("Entlassart"), zeile);
        schluessel->setObjectName(QStringLiteral("edESAbschluss"));
        f.nurAnzeige(schluessel);
        schluessel->setMaximumWidth(60);
        zl->addWidget(lcbxAbschluss, 1);
        zl->addWidget(schluessel);
        auto *l = new QLabel(QStringLiteral("Abschluss:"), gb);
        l->setObjectName(QStringLiteral("lblAbschluss"));
        l->setBuddy(lcbxAbschluss);
        form->addRow(l, zeile);
    }
    BenannteZeile(form, "lblSchulwechseldatum",
            "Wechseldatum zu aufnehmender Schule:", f.text(QStringLiteral("Schulwechseldatum"), gb),
            "edSchulwechseldatum");
    lay->addWidget(gb);

    lcbxAbschluss->vorOeffnen = [this](TOeffnerCombo &) { return AbschlussListeFuellen(); };
    connect(lcbxAbschluss, &QComboBox::activated, this, [this](int i) {
        db::Query *q = SchuelerZeile();
        if (!q || !darf(12) || !AktSchueler || !AktSchueler->Aktivieren())
            return;
        // The entry's data is the statistics key and its text the description, so the key is what
        // gets stored. The empty entry has an empty key and sets the field to null.
        const QString v = lcbxAbschluss->itemData(i).toString();
        q->fieldByName(QStringLiteral("Entlassart"))->setValue(v.isEmpty() ? QVariant() : QVariant(v));
    });
    // Delete or Backspace clears the stored key, not only the shown text
    lcbxAbschluss->installEventFilter(this);
    if (db::DataSource *ds = DM1->dataSource(QStringLiteral("dsSchueler"))) {
        connect(ds, &db::DataSource::dataChanged, this, [this](db::Field *) { anzeigen(); });
        connect(ds, &db::DataSource::stateChanged, this, [this] { anzeigen(); });
    }
    // The binder does not know the qualification combo, so anzeigen has to follow it.
    f.anzeigen();
    anzeigen();
}

void TEntlassungInhalt::Zeigen()
{
    if (m_felder)
        m_felder->anzeigen();
    anzeigen();
}

void TEntlassungInhalt::anzeigen()
{
    // Refresh calls can come before Einrichten has built the combo.
    if (!lcbxAbschluss)
        return;
    // the stored qualification shown by its text, also outside the list of the leaving grade level
    const QString art = wdWert("Entlassart").toString();
    // The long text comes from the student row itself, so no catalogue has to be loaded. If it is
    // empty, the bare key is shown.
    QString text = wdWert("EntlassartLang").toString();
    if (text.isEmpty())
        text = art;
    // Leaves one entry with the stored key as its data. The full list returns with the next
    // opening, which selects that key again if it is offered.
    lcbxAbschluss->clear();
    lcbxAbschluss->addItem(text, art);
    const bool schreibbar = SchuelerZeile() && darf(12);
    lcbxAbschluss->setEnabled(schreibbar);
}

// Replaces the single entry set by anzeigen with the qualifications allowed for the leaving grade
// level. It returns false when the list must not open: without a row, without an active catalogue
// or without a leaving grade level.
bool TEntlassungInhalt::AbschlussListeFuellen()
{
    db::Query *q = SchuelerZeile();
    db::Dataset *arten = rest::DM_REST ? rest::DM_REST->mtblASDAbgangsartenES : nullptr;
    if (!q || !arten || !arten->isActive())
        return false;
    const QVariant jg = wdWert("Entlassjahrgang_ID");
    // The choice of qualifications depends on this grade level, so the user is told to supply it
    // instead of getting an empty list.
    if (jg.isNull()) {
        util::MessageDialog(QStringLiteral("Kein Entlassjahrgang definiert"), util::mtError, util::mbOK);
        return false;
    }
    // The student row stores the ID of the school's own grade level; the catalogue speaks of
    // statistics grade levels, so the ID is translated first.
    const QString asd = DM1->byKey(DM1->qryEigeneSchule_Jahrgaenge, QStringLiteral("ID"), jg.toLongLong(),
                                   QStringLiteral("ASDJahrgang"))
                            .toString();
    // the kinds whose grade levels ("-09-10-") hold the leaving grade level, compared by value
    const QString muster = QStringLiteral("-") + asd + QStringLiteral("-");
    const QString jetzt = wdWert("Entlassart").toString();
    const int iKrz = arten->fieldIndex(QStringLiteral("kuerzel"));
    const int iText = arten->fieldIndex(QStringLiteral("bezeichnung"));
    const int iJg = arten->fieldIndex(QStringLiteral("jahrgaenge"));
    lcbxAbschluss->clear();
    lcbxAbschluss->addItem(QString(), QString());
    // The hyphens on both sides make the match exact: grade level "09" is searched as "-09-" and
    // is found in "-09-10-", whereas a bare "1" would also hit the 10. If one of the three columns
    // is missing, only the empty entry remains.
    for (int r = 0; iKrz >= 0 && iText >= 0 && iJg >= 0 && r < arten->recordCount(); ++r)
        if (arten->rowValue(r, iJg).toString().contains(muster))
            lcbxAbschluss->addItem(arten->rowValue(r, iText).toString(), arten->rowValue(r, iKrz));
    // A stored qualification that does not fit the grade level selects the empty entry. The field
    // keeps its value until the user picks something.
    const int i = lcbxAbschluss->findData(jetzt);
    lcbxAbschluss->setCurrentIndex(i < 0 ? 0 : i);
    return true;
}

// Called with true when the list is shown and with false when it is hidden. The second call makes
// weg false for every row and so brings all grade levels back.
void TEntlassungInhalt::EntlassjahrgaengeEingrenzen(bool offen)
{
    if (!lcbxEntlassjahrgang)
        return;
    const QString sgl = wdWert("ASDSchulgliederung").toString().trimmed();
    // Narrowing applies to the school forms sfBK and sfSB only, and only if the student has a
    // branch. In all other cases the open list shows every row.
    const bool berufsbildend = EigeneSchuleObj && (EigeneSchuleObj->SF() == sfBK || EigeneSchuleObj->SF() == sfSB);
    const bool eingrenzen = offen && berufsbildend && !sgl.isEmpty();
    // setRowHidden belongs to QListView, whereas view() returns the general base class. If the
    // view is of another kind, the loop does nothing.
    auto *liste = qobject_cast<QListView *>(lcbxEntlassjahrgang->view());
    for (int i = 0; liste && i < lcbxEntlassjahrgang->count(); ++i) {
        const QVariant id = lcbxEntlassjahrgang->itemData(i);
        // the empty entry stays to clear the field
        const bool weg = eingrenzen && !id.toString().isEmpty() &&
                         DM1->byKey(DM1->qryEigeneSchule_Jahrgaenge, QStringLiteral("ID"), id.toLongLong(),
                                    QStringLiteral("SGL"))
                                 .toString() != sgl;
        // Rows are hidden and not removed, so indexes and stored IDs stay valid, and a grade level
        // of another branch can still be displayed when the list is closed.
        liste->setRowHidden(i, weg);
    }
}

bool TEntlassungInhalt::eventFilter(QObject *o, QEvent *e)
{
    // The view's Show and Hide events stand for the opening and closing of the list. The pointer
    // is tested first because events can arrive before the control exists.
    if (lcbxEntlassjahrgang && o == lcbxEntlassjahrgang->view() &&
        (e->type() == QEvent::Show || e->type() == QEvent::Hide))
        EntlassjahrgaengeEingrenzen(e->type() == QEvent::Show);
    if (o == lcbxAbschluss && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k == Qt::Key_Delete || k == Qt::Key_Backspace) {
            // Row, right and activation are required as for a choice from the list; the field is
            // then set to null, the same as picking the empty entry.
            db::Query *q = SchuelerZeile();
            if (q && darf(12) && AktSchueler && AktSchueler->Aktivieren())
                q->fieldByName(QStringLiteral("Entlassart"))->setValue(QVariant());
            // Runs whether or not the field was cleared, so after a refusal the combo goes on
            // showing the stored qualification.
            anzeigen();
            // The key is used up here and does not reach the combo's own key handling.
            return true;
        }
    }
    return TKarteiSeitenInhalt::eventFilter(o, e);
}

} // namespace mainwindow

// Each line ties a class to a page name. "pnlSchulbesuchRechts" carries this leaving box as well
// as the box of the receiving school, which is registered in vorherigeschulen.cpp.
TESSIL_KARTEI_SEITE("gbxIndivIWeitere", 10, mainwindow::TWeitereDatenInhalt);
TESSIL_KARTEI_SEITE("pnlIndiv2", 5, mainwindow::THerkunftInhalt);
TESSIL_KARTEI_SEITE("pnlSchulbesuchRechts", 10, mainwindow::TEntlassungInhalt);

/*
 * Builds and runs the field area of the current-term page: pick lists, sums, commands and the
 * tick-box competence tab, all for the row on which DM2->qrySchuelerLernabschnitte stands. The
 * constructor makes and connects the widgets, Einrichten moves them into the card and binds the
 * data source, and Zeigen loads the pupil's details and sets the page's switches. A choice in a
 * term field goes through setzen, which tests editability and opens the row for editing; the value
 * stays pending until AbschnittSpeichern or a change of sub-tab posts it. In the other direction
 * anzeigen reads the row through wert and fills the widgets, and SchuelerAbschnittAnpassen works
 * out rights and layout before ending in anzeigen. Competence ticks bypass the row and are written
 * straight to their table.
 */
#include "mainwindow/card/aktabschnittfelder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/datamodule/wechselarbeit.h"
#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/util/schoolfunctions.h"
#include "groups/gruppenlauf.h"
#include "groups/gruppenoperationen.h"
#include "groups/ops/mahnungfehlstunden.h"
#include "mainwindow/bearbeitbarkeit.h"
#include "mainwindow/card/abschnittanpassen.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/layoutregeln.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "masterdata/lehrerbearbeitenfelder.h"
#include "masterdata/schulfach.h"
#include "signin/settings.h"
#include "students/abschnittsfelder.h"
#include "students/abschnittwaehlendialog.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelerlernabschnitt.h"
#include "ui/combowerte.h"
#include "ui/formhelpers.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/reiterseiten.h"

namespace mainwindow {

namespace {

// Einrichten hands the refresh to TWechselArbeit under this key and anzeigen names the same key
// when it runs, so both places have to keep using this one constant.
const char *const kAnzeigen = "Felder"; // the term row's fields, held during a student change

// Null, invalid and empty text all count as no value. A 0 does not, because its text is "0"; code
// for which 0 also means no key has to test that itself, as kompetenzDetailFuellen does with the
// subject key.
bool leer(const QVariant &v)
{
    return v.isNull() || !v.isValid() || v.toString().isEmpty();
}

// Null while the data module does not exist or has no connection, so callers test the result
// before they run a statement.
db::Connection *verbindung()
{
    return DM2 ? DM2->connection() : nullptr;
}

// Fills a pick list with (key, text) pairs and a first empty entry; the current key is kept.
void listeSetzen(QComboBox *cb, const QList<QPair<QVariant, QString>> &werte)
{
    // The chosen key is read before clear() wipes it, and signals stay blocked while the list is
    // rebuilt. If the new list lacks the old key, the box falls back to the empty entry at index
    // 0; callers that must show the stored value call zeigeWert afterwards.
    const QVariant alt = cb->currentData();
    const QSignalBlocker block(cb);
    cb->clear();
    cb->addItem(QString(), QVariant());
    for (const auto &[schluessel, text] : werte)
        cb->addItem(text, schluessel);
    const int i = ui::findeWert(cb, alt);
    cb->setCurrentIndex(i < 0 ? 0 : i);
}

// The statement must select the key first and the text second. A missing connection or a failed
// select gives an empty list, so a caller cannot tell an error from a table without rows.
QList<QPair<QVariant, QString>> auswahl(const QString &sql, const QVariantList &werte = {})
{
    QList<QPair<QVariant, QString>> r;
    db::Connection *c = verbindung();
    db::ResultSet rs;
    if (!c || !c->select(sql, rs, werte))
        return r;
    for (const QVariantList &z : rs.rows)
        r.append({z.value(0), z.value(1).toString()});
    return r;
}

// The rows of a catalogue table that pass its current filter (key, shown).
QList<QPair<QVariant, QString>> katalogZeilen(db::Dataset *d, const char *schluessel, const char *anzeige)
{
    // Walks the catalogue itself and not a copy, so its record pointer moves and a filter that is
    // switched on narrows the result. Without an open table or the key field the list is empty;
    // without the text field the key is shown in its place.
    QList<QPair<QVariant, QString>> r;
    if (!d || !d->isActive())
        return r;
    db::Field *k = d->findField(QString::fromLatin1(schluessel));
    db::Field *a = d->findField(QString::fromLatin1(anzeige));
    if (!k)
        return r;
    for (d->first(); !d->eof(); d->next())
        r.append({k->value(), a ? a->asString() : k->asString()});
    // The loop ends behind the last row; the shared catalogue is put back on a row for its other
    // readers.
    d->first();
    return r;
}

void zeigeWert(QComboBox *cb, const QVariant &v)
{
    // An empty value picks entry 0, so the list must start with the empty entry that listeSetzen
    // adds. A key the list lacks is appended under its own text: class 812 missing from a list of
    // five entries becomes a sixth, shown as "812". The extra entry stays until listeSetzen fills
    // the box again.
    const QSignalBlocker block(cb);
    int i = leer(v) ? 0 : ui::findeWert(cb, v);
    if (i < 0 && !leer(v)) {
        // a stored key outside the current narrowing stays visible
        cb->addItem(v.toString(), v);
        i = cb->count() - 1;
    }
    cb->setCurrentIndex(i);
}

} // namespace

void TAbschnittListe::showPopup()
{
    // VorOeffnen refills the list for the shown term just before it opens. When it returns false
    // the popup stays closed, which is how a refused catalogue filter stops the choice; without a
    // callback the list opens as usual.
    if (VorOeffnen && !VorOeffnen())
        return;
    QComboBox::showPopup();
}

void TAbschnittListe::hidePopup()
{
    // The base class closes the popup first, then NachSchliessen clears up. Qt may call hidePopup
    // more than once for one popup, so the callback must bear being repeated, as switching a
    // filter off does.
    QComboBox::hidePopup();
    if (NachSchliessen)
        NachSchliessen();
}

TAktAbschnittFelder::TAktAbschnittFelder(QWidget *seite) : TKarteiSeitenInhalt(seite)
{
    setObjectName(QStringLiteral("pnlAktAbschnittFelder"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);

    // the term chosen: the navigator, the term's name and, for the administrator, its school year
    auto *wahl = new QGroupBox(QStringLiteral("Lernabschnitt auswählen"), this);
    wahl->setObjectName(QStringLiteral("gsAktHjLeft"));
    auto *kopf = new QHBoxLayout(wahl);
    kopf->setContentsMargins(4, 0, 4, 0);
    navAbschnitt = new QToolBar(wahl);
    navAbschnitt->setObjectName(QStringLiteral("navAbschnitt"));
    navAbschnitt->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto knopf = [&](QAction *&a, const char *name, const QString &text, const QString &tipp) {
        a = new QAction(text, navAbschnitt);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(tipp);
        navAbschnitt->addAction(a);
    };
    knopf(actZurueck, "Zurueck", QStringLiteral("◀"), QStringLiteral("Vorheriger Lernabschnitt"));
    knopf(actVor, "Vor", QStringLiteral("▶"), QStringLiteral("Nächster Lernabschnitt"));
    knopf(actEinfuegen, "Einfuegen", QStringLiteral("+"),
          QStringLiteral("Individuellen Lernabschnitt anlegen"));
    knopf(actLoeschen, "Loeschen", QStringLiteral("−"), QStringLiteral("Lernabschnitt löschen"));
    knopf(actBearbeiten, "Bearbeiten", QStringLiteral("✎"), QStringLiteral("Lernabschnitt bearbeiten"));
    knopf(actSpeichern, "Speichern", QStringLiteral("✓"), QStringLiteral("Speichern"));
    knopf(actAbbrechen, "Abbrechen", QStringLiteral("✗"), QStringLiteral("Abbrechen"));
    lblAbschnitt = new QLabel(wahl);
    lblAbschnitt->setObjectName(QStringLiteral("lblAbschnitt"));
    kopf->addWidget(navAbschnitt);
    kopf->addWidget(lblAbschnitt, 1);
    lucbxSchuljahr = new TAbschnittListe(wahl);
    lucbxSchuljahr->setObjectName(QStringLiteral("lucbxSchuljahr"));
    lucbxSchuljahr->setToolTip(QStringLiteral("Schuljahr und Abschnitt des Lernabschnitts"));
    lucbxSchuljahr->setMinimumContentsLength(14);
    lucbxSchuljahr->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    kopf->addWidget(lucbxSchuljahr);
    lblNoteneingabeGesperrt = new QLabel(QStringLiteral("Noteneingabe gesperrt"), wahl);
    lblNoteneingabeGesperrt->setObjectName(QStringLiteral("lblNoteneingabeGesperrt"));
    lblNoteneingabeGesperrt->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    lblNoteneingabeGesperrt->hide();
    kopf->addWidget(lblNoteneingabeGesperrt);
    lay->addWidget(wahl);

    const auto liste = [](TAbschnittListe *&cb, const char *name, QWidget *eltern) {
        cb = new TAbschnittListe(eltern);
        cb->setObjectName(QString::fromLatin1(name));
        cb->setMinimumContentsLength(12);
        cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    };
    const auto beschriftung = [](const char *name, const QString &text, QWidget *eltern) {
        auto *l = new QLabel(text, eltern);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto *zeile = new QHBoxLayout;
    auto *allg = new QGroupBox(QStringLiteral("Allgemeine Angaben I"), this);
    allg->setObjectName(QStringLiteral("gbAllgAngaben1"));
    auto *f1 = new QFormLayout(allg);
    liste(cbxKlasse, "cbxKlasse", allg);
    liste(lcbxJahrgangAkt, "lcbxJahrgangAkt", allg);
    liste(lcbxPruefungsordnungAkt, "lcbxPruefungsordnungAkt", allg);
    liste(lcbxKlassenart, "lcbxKlassenart", allg);
    f1->addRow(QStringLiteral("Klasse:"), cbxKlasse);
    f1->addRow(QStringLiteral("Jahrgang:"), lcbxJahrgangAkt);
    f1->addRow(QStringLiteral("Prüfungsordnung:"), lcbxPruefungsordnungAkt);
    f1->addRow(beschriftung("lblKlassenartAkt", QStringLiteral("Klassenart:"), allg), lcbxKlassenart);
    // the vocational class only at vocational schools
    layAktAllg_BK = new QWidget(allg);
    layAktAllg_BK->setObjectName(QStringLiteral("layAktAllg_BK"));
    auto *fBK = new QFormLayout(layAktAllg_BK);
    fBK->setContentsMargins(0, 0, 0, 0);
    liste(lcbxFachKlasseAkt, "lcbxFachKlasseAkt", layAktAllg_BK);
    fBK->addRow(QStringLiteral("Fachklasse:"), lcbxFachKlasseAkt);
    f1->addRow(layAktAllg_BK);
    auto *allgSpalte = new QVBoxLayout;
    allgSpalte->addWidget(allg);

    auto *allg2 = new QGroupBox(QStringLiteral("Allgemeine Angaben II"), this);
    allg2->setObjectName(QStringLiteral("gbAllgAngaben2"));
    auto *f2 = new QFormLayout(allg2);
    cbxZeugnisart = new QComboBox(allg2);
    cbxZeugnisart->setObjectName(QStringLiteral("cbxZeugnisart"));
    // The names are shown, the code is stored.
    cbxZeugnisart->setEditable(false);
    cbxZeugnisart->setMinimumContentsLength(12);
    cbxZeugnisart->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    f2->addRow(QStringLiteral("Zeugnisart:"), cbxZeugnisart);
    allgSpalte->addWidget(allg2);
    allgSpalte->addStretch(1);
    zeile->addLayout(allgSpalte, 1);

    // the degree of a secondary term
    auto *sek = new QWidget(this);
    sek->setObjectName(QStringLiteral("gbAbschlussAktHJSISII"));
    m_abschlussSek = sek;
    auto *sekLay = new QVBoxLayout(sek);
    sekLay->setContentsMargins(0, 0, 0, 0);
    auto *zaSek = new QGroupBox(QStringLiteral("Zeugnis/Abschluss"), sek);
    zaSek->setObjectName(QStringLiteral("gbZeugnisAbschlussSek"));
    sekLay->addWidget(zaSek);
    auto *f3 = new QFormLayout(zaSek);
    liste(lcbxAbschlussAktHJSISII, "lcbxAbschlussAktHJSISII", zaSek);
    liste(lcbxAbschlussBAktHJSISII, "lcbxAbschlussBAktHJSISII", zaSek);
    cbxAbschlArtAktHJSISII = new QComboBox(zaSek);
    cbxAbschlArtAktHJSISII->setObjectName(QStringLiteral("cbxAbschlArtAktHJSISII"));
    cbxAbschlArtAktHJSISII->addItem(QString(), QVariant());
    const QStringList arten = AbschlussArtTexte();
    // The stored value is the position in AbschlussArtTexte, so the order of those texts is part
    // of the data. Because of the empty entry in front, the third text sits at index 3 of the box
    // but carries 2 as its key.
    for (int i = 0; i < arten.size(); ++i)
        cbxAbschlArtAktHJSISII->addItem(arten[i], i);
    cbxAbschlArtAktHJSISII->setMinimumContentsLength(12);
    cbxAbschlArtAktHJSISII->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    chbxAbschlIstPrognose = new QCheckBox(QStringLiteral("Abschluss ist Prognose"), zaSek);
    chbxAbschlIstPrognose->setObjectName(QStringLiteral("chbxAbschlIstPrognose"));
    chbxAbschlIstPrognose->hide();
    liste(lcbxNachprFachAktHJSISII, "lcbxNachprFachAktHJSISII", zaSek);
    edNPFaecher = new QLineEdit(zaSek);
    edNPFaecher->setObjectName(QStringLiteral("edNPFaecher"));
    // the promotion check writes the list; it is shown, not typed
    edNPFaecher->setReadOnly(true);
    liste(lcbxFolgeklasseAktHJSISII, "lcbxFolgeklasseAktHJSISII", zaSek);
    f3->addRow(beschriftung("lblAbschlussAktHJSISII", QStringLiteral("Abschluss:"), zaSek),
               lcbxAbschlussAktHJSISII);
    QLabel *lblB =
        beschriftung("lblAbschlussBAktHJSISII", QStringLiteral("berufsbezogener Abschluss:"), zaSek);
    f3->addRow(lblB, lcbxAbschlussBAktHJSISII);
    // only vocational schools grant it
    lblB->hide();
    lcbxAbschlussBAktHJSISII->hide();
    f3->addRow(QStringLiteral("Abschlussart:"), cbxAbschlArtAktHJSISII);
    f3->addRow(chbxAbschlIstPrognose);
    f3->addRow(QStringLiteral("Nachprüfungsfach:"), lcbxNachprFachAktHJSISII);
    f3->addRow(beschriftung("lblNPFaecher", QStringLiteral("Mögl. Nachprüfungsfächer:"), zaSek), edNPFaecher);
    f3->addRow(QStringLiteral("Folgeklasse:"), lcbxFolgeklasseAktHJSISII);

    // the degree of a primary term
    auto *pr = new QWidget(this);
    pr->setObjectName(QStringLiteral("gbAbschlussAktHJPr"));
    m_abschlussPr = pr;
    auto *prLay = new QVBoxLayout(pr);
    prLay->setContentsMargins(0, 0, 0, 0);
    auto *zaGS = new QGroupBox(QStringLiteral("Zeugnis/Abschluss"), pr);
    zaGS->setObjectName(QStringLiteral("gbZeugnisAbschlussGS"));
    prLay->addWidget(zaGS);
    prLay->addStretch(1);
    auto *f4 = new QFormLayout(zaGS);
    liste(lcbxFolgeklasseAktHJPr, "lcbxFolgeklasseAktHJPr", zaGS);
    f4->addRow(QStringLiteral("Folgeklasse:"), lcbxFolgeklasseAktHJPr);
    // One of the two degree boxes shows at a time. The secondary one stands until
    // SchuelerAbschnittAnpassen knows the pupil's level and switches both.
    pr->hide();
    auto *abschlussSpalte = new QVBoxLayout;
    abschlussSpalte->addWidget(sek);
    abschlussSpalte->addWidget(pr);
    zeile->addLayout(abschlussSpalte, 1);

    auto *rechts = new QVBoxLayout;
    auto *fehl = new QGroupBox(QStringLiteral("Fehlstunden"), this);
    fehl->setObjectName(QStringLiteral("gbFehlstunden"));
    auto *f5 = new QFormLayout(fehl);
    lblUeberFehlStundenGrenze = new QLabel(QStringLiteral("Grenzwert überschritten"), fehl);
    lblUeberFehlStundenGrenze->setObjectName(QStringLiteral("lblUeberFehlStundenGrenze"));
    lblUeberFehlStundenGrenze->setStyleSheet(QStringLiteral("color: red"));
    lblUeberFehlStundenGrenze->hide();
    // the binder makes the two sum fields in Einrichten
    f5->addRow(lblUeberFehlStundenGrenze);
    btnFehlStd = new QPushButton(QStringLiteral("Berechnen"), fehl);
    btnFehlStd->setObjectName(QStringLiteral("btnFehlStd"));
    btnFehlStd->setToolTip(QStringLiteral("Summe aus den Fehlstunden der Fächer berechnen"));
    btnFehlStundenSummeAuSFehlzeiten = new QPushButton(QStringLiteral("Berechnen"), fehl);
    btnFehlStundenSummeAuSFehlzeiten->setObjectName(QStringLiteral("btnFehlStundenSummeAuSFehlzeiten"));
    btnFehlStundenSummeAuSFehlzeiten->setToolTip(
        QStringLiteral("Summe aus den erfassten Fehlzeiten berechnen"));
    auto *fehlKnoepfe = new QHBoxLayout;
    fehlKnoepfe->addWidget(btnFehlStd);
    fehlKnoepfe->addWidget(btnFehlStundenSummeAuSFehlzeiten);
    f5->addRow(fehlKnoepfe);
    rechts->addWidget(fehl);
    // the learning-area grades of the lower secondary level
    pnlGesamtnoten = new QGroupBox(QStringLiteral("Lernbereichsnoten"), this);
    pnlGesamtnoten->setObjectName(QStringLiteral("pnlGesamtnoten"));
    // label above its grade: the names are long, the column narrow
    auto *f6 = new QVBoxLayout(pnlGesamtnoten);
    f6->setSpacing(2);
    const auto note = [&](QComboBox *&cb, const char *name) {
        cb = new QComboBox(pnlGesamtnoten);
        cb->setObjectName(QString::fromLatin1(name));
        cb->addItem(QString(), QVariant());
        // The grades are held as numbers and not as text; the empty entry added before them lets
        // the user take a grade back.
        for (int n = 1; n <= 6; ++n)
            cb->addItem(QString::number(n), n);
    };
    note(cbxGesamtNoteGS, "cbxGesamtNoteGS");
    note(cbxGesamtNoteNW, "cbxGesamtNoteNW");
    // The tuples copy the pointers, so note must have made both boxes before this loop starts;
    // otherwise the layout would receive pointers that are not set yet.
    for (auto [name, text, cb] :
         {std::tuple{"lblGesamtNoteGS", "Lernbereichsnote Gesellschaftswissenschaft", cbxGesamtNoteGS},
          {"lblGesamtNoteNW", "Lernbereichsnote Naturwissenschaft", cbxGesamtNoteNW}}) {
        QLabel *l = beschriftung(name, QString::fromUtf8(text), pnlGesamtnoten);
        l->setWordWrap(true);
        f6->addWidget(l);
        f6->addWidget(cb);
    }
    pnlGesamtnoten->hide();
    rechts->addWidget(pnlGesamtnoten);
    rechts->addStretch(1);
    zeile->addLayout(rechts);
    lay->addLayout(zeile);

    // commands of the term page; those whose dialog is not there stay hidden
    const auto befehl = [&](QAction *&a, const char *name, const QString &text) {
        a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        addAction(a);
    };
    befehl(Act_Extras_Facher_Sort, "Act_Extras_Facher_Sort",
           QStringLiteral("Fächer in Leistungsdaten neu sortieren"));
    befehl(Act_ZeugnisAbs_Zertifikate, "actZertifikate", QStringLiteral("Zertifikate"));
    befehl(Act_ZeugnisAbs_Bemerkungen, "actZeugnisBemerkungen", QStringLiteral("Zeugnis-Bemerkungen zeigen"));
    befehl(actSprungNachOben, "btnSprungNachOben", QStringLiteral("Sprung nach oben im laufenden Schuljahr"));
    befehl(mniMahnDatum, "mniMahnDatum", QStringLiteral("Mahndatum eingeben"));
    befehl(Act_ZeugnisAbs_Nachpruefungen, "Act_ZeugnisAbs_Nachpruefungen", QStringLiteral("Nachprüfungen"));
    befehl(Act_ZeugnisAbs_Versetzungs_SpielModus, "Act_ZeugnisAbs_Versetzungs_SpielModus",
           QStringLiteral("Versetzungs-/Abschluss-Berechnung (Spielmodus)"));
    befehl(Act_ZeugnisAbs_Versetzungs, "Act_ZeugnisAbs_Versetzungs",
           QStringLiteral("Versetzungs-/Abschluss-Berechnung"));
    auto *leiste = new QToolBar(this);
    leiste->setObjectName(QStringLiteral("tbAbschnittBefehle"));
    leiste->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // mniMahnDatum is left out of the bar on purpose of its use: it is made as an action of this
    // widget and connected like the others, but gets no button here.
    for (QAction *a : {Act_Extras_Facher_Sort, Act_ZeugnisAbs_Zertifikate, Act_ZeugnisAbs_Bemerkungen,
                       actSprungNachOben, Act_ZeugnisAbs_Versetzungs,
                       Act_ZeugnisAbs_Nachpruefungen, Act_ZeugnisAbs_Versetzungs_SpielModus})
        leiste->addAction(a);
    lay->addWidget(leiste);

    connect(Act_Extras_Facher_Sort, &QAction::triggered, this, [this] { FaecherSortieren(); });
    connect(actSprungNachOben, &QAction::triggered, this, [this] { SprungNachOben(); });
    connect(mniMahnDatum, &QAction::triggered, this, [this] { MahndatumEingeben(); });
    connect(Act_ZeugnisAbs_Zertifikate, &QAction::triggered, this, [this] {
        db::Dataset *la = abschnitte();
        if (!la || !abschnittBearbeitbar())
            return;
        // the chooser answers through its result map (the arguments are passed as a copy)
        TDialogErgebnis ergebnis(new QVariantMap);
        const QVariantMap args{{QStringLiteral("Zertifikate"), wert("Zertifikate")},
                               {QStringLiteral("Ergebnis"), QVariant::fromValue(ergebnis)}};
        // An answer without the key means that nothing was chosen, and the field stays as it is.
        // An answer with the key and an empty text is a real choice and clears the field below.
        if (!StartDialogAufrufen(QStringLiteral("TFrm_ZertifikateZuweisen"), args) ||
            !ergebnis->contains(QStringLiteral("Zertifikate")))
            return;
        // an empty choice clears the field; the choice is stored at once
        const QString liste = ergebnis->value(QStringLiteral("Zertifikate")).toString();
        // AbschnittSpeichern posts the whole row, so other changes still pending in the term are
        // stored along with the certificates.
        if (setzen("Zertifikate", liste.isEmpty() ? QVariant() : QVariant(liste)))
            AbschnittSpeichern();
    });
    connect(Act_ZeugnisAbs_Bemerkungen, &QAction::triggered, this,
            [] { StartDialogAufrufen(QStringLiteral("TFrm_ZeugnisBem")); });
    connect(Act_ZeugnisAbs_Nachpruefungen, &QAction::triggered, this, [this] { NachpruefungenZeigen(); });
    connect(Act_ZeugnisAbs_Versetzungs, &QAction::triggered, this, [this] { VersetzungsBerechnung(); });
    connect(Act_ZeugnisAbs_Versetzungs_SpielModus, &QAction::triggered, this, [this] {
        StartDialogAufrufen(QStringLiteral("TFrmPrognosePlanspiel"),
                            {{QStringLiteral("Schueler_ID"), AktSchueler ? AktSchueler->ID : 0},
                             {QStringLiteral("Abschnitt_ID"), abschnitte() ? wert("ID") : QVariant()}});
    });
    connect(actZurueck, &QAction::triggered, this, [this] {
        if (db::Dataset *la = abschnitte())
            la->prior();
        anzeigen();
    });
    connect(actVor, &QAction::triggered, this, [this] {
        if (db::Dataset *la = abschnitte())
            la->next();
        anzeigen();
    });
    connect(actLoeschen, &QAction::triggered, this, [this] { AbschnittLoeschen(); });
    connect(actBearbeiten, &QAction::triggered, this, [this] { AbschnittBearbeiten(); });
    connect(actSpeichern, &QAction::triggered, this, [this] { AbschnittSpeichern(); });
    connect(actAbbrechen, &QAction::triggered, this, [this] {
        if (db::Dataset *la = abschnitte())
            la->cancel();
        anzeigen();
    });
    connect(actEinfuegen, &QAction::triggered, this, [this] {
        db::Dataset *la = abschnitte();
        if (!la || !abschnittBearbeitbar() || !AktSchueler)
            return;
        QVariantMap args{{QStringLiteral("Schueler_ID"), AktSchueler->ID}};
        if (!StartDialogAufrufen(QStringLiteral("TFrm_AbschnittNeuIndiv"), args))
            return;
        // The open result does not hold the term that was just created, so the query is closed and
        // opened again. last() then goes to the end of the query's order, and
        // SchuelerAbschnittAnpassen sets the switches for the row reached there.
        if (auto *q = qobject_cast<db::Query *>(la)) {
            q->close();
            q->open();
        }
        la->last();
        SchuelerAbschnittAnpassen();
    });

    // grade level: the term takes the level's branch when it has one
    connect(lcbxJahrgangAkt, &QComboBox::activated, this, [this] {
        const QVariant id = lcbxJahrgangAkt->currentData();
        // Clearing the level is allowed and leaves the branch untouched, hence the return after
        // the write. The branch is looked up only once the row has accepted the new level.
        if (!setzen("Jahrgang_ID", id))
            return;
        if (leer(id))
            return;
        if (db::Connection *c = verbindung()) {
            const QString sgl =
                c->scalar(QStringLiteral("select SGL from EigeneSchule_Jahrgaenge where ID=?"), {id})
                    .toString();
            // A level without a branch of its own must not wipe the one the term already has.
            if (!sgl.isEmpty())
                setzen("ASDSchulgliederung", sgl);
        }
    });
    connect(cbxKlasse, &QComboBox::activated, this,
            [this] { KlasseGewaehlt(cbxKlasse->currentData().toLongLong()); });
    // The classes depend on the row's school-year term, which may have changed since the last
    // opening, so they are read again each time. listeSetzen keeps what the box showed; zeigeWert
    // then puts the stored class back, even if that class is not among those just read.
    cbxKlasse->VorOeffnen = [this] {
        QList<QPair<QVariant, QString>> werte;
        if (db::Connection *c = verbindung())
            for (const auto &[id, klasse] :
                 AbschnittsKlassen(*c, wert("Schuljahresabschnitts_ID").toLongLong()))
                werte.append({id, klasse});
        listeSetzen(cbxKlasse, werte);
        zeigeWert(cbxKlasse, wert("Klassen_ID"));
        return true;
    };
    connect(lcbxFachKlasseAkt, &QComboBox::activated, this,
            [this] { setzen("Fachklasse_ID", lcbxFachKlasseAkt->currentData()); });
    connect(lcbxPruefungsordnungAkt, &QComboBox::activated, this,
            [this] { setzen("PruefOrdnung", lcbxPruefungsordnungAkt->currentData()); });
    connect(lcbxAbschlussAktHJSISII, &QComboBox::activated, this, [this] { abschlussGewaehlt(); });
    connect(lcbxNachprFachAktHJSISII, &QComboBox::activated, this,
            [this] { lcbxNachprFachAktHJSISIIClick(); });
    // The subjects belong to the term row shown, so they are fetched on opening and not in
    // listenFuellen.
    lcbxNachprFachAktHJSISII->VorOeffnen = [this] {
        nachpruefFaecherFuellen();
        return true;
    };
    connect(cbxAbschlArtAktHJSISII, &QComboBox::activated, this,
            [this] { setzen("AbschlussArt", cbxAbschlArtAktHJSISII->currentData()); });
    connect(cbxZeugnisart, &QComboBox::activated, this, [this] {
        const QString code = cbxZeugnisart->currentData().toString();
        // An empty code is stored as null and not as empty text.
        setzen("Zeugnisart", code.isEmpty() ? QVariant() : QVariant(code));
    });
    // These two are plain combo boxes; eventFilter lets Delete and Backspace clear their fields.
    cbxAbschlArtAktHJSISII->installEventFilter(this);
    cbxZeugnisart->installEventFilter(this);

    // A pick list over a server catalogue, filtered for the shown term; a refused filter says why.
    const auto katalogOeffnen = [this](TAbschnittListe *box, const TListenFilter &f, db::Dataset *katalog,
                                       const char *schluessel, const char *text, const char *feld,
                                       ui::MsgDlgType art) {
        // The filter rule may refuse, for example when the term lacks a value it needs. The user
        // then gets the rule's own message, and the false returned here makes
        // TAbschnittListe::showPopup keep the list closed.
        if (!f.Oeffnen) {
            ui::MessageDialog(f.Meldung, art, ui::mbOK);
            return false;
        }
        // The filter is switched on only when the table has accepted its text. It stays on after
        // the rows are copied, until the box's NachSchliessen switches it off.
        if (katalog && katalog->setFilter(f.Filter))
            katalog->setFiltered(true);
        listeSetzen(box, katalogZeilen(katalog, schluessel, text));
        // Narrowing can drop the stored key from the list; zeigeWert appends it again, so opening
        // the list does not make the field look empty.
        zeigeWert(box, wert(feld));
        return true;
    };
    lcbxPruefungsordnungAkt->VorOeffnen = [this, katalogOeffnen] {
        return katalogOeffnen(
            lcbxPruefungsordnungAkt,
            PruefOrdnungFilter(wert("ASDSchulgliederung").toString(),
                               EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString(), asdJahrgang()),
            rest::DM_REST ? rest::DM_REST->mtblPruefOrdnungen : nullptr, "PO_Krz", "PO_Name", "PruefOrdnung",
            ui::mtError);
    };
    // The catalogue is shared: listenFuellen reads the same table for the full list. A filter left
    // on after closing would narrow that list as well.
    lcbxPruefungsordnungAkt->NachSchliessen = [] {
        if (rest::DM_REST && rest::DM_REST->mtblPruefOrdnungen)
            rest::DM_REST->mtblPruefOrdnungen->setFiltered(false);
    };
    lcbxAbschlussAktHJSISII->VorOeffnen = [this, katalogOeffnen] {
        // Without the school object the form falls back to sfG, so the last argument of
        // AbschlussFilter is false; it is true for sfBK and sfSB alone.
        const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
        return katalogOeffnen(lcbxAbschlussAktHJSISII,
                              AbschlussFilter(wert("PruefOrdnung").toString(), asdJahrgang(),
                                              wert("ASDSchulgliederung").toString(),
                                              sf == sfBK || sf == sfSB),
                              rest::DM_REST ? rest::DM_REST->mtblPruefOrd_Optionen : nullptr, "OP_Krz",
                              "OP_Name", "Abschluss", ui::mtWarning);
    };
    lcbxAbschlussAktHJSISII->NachSchliessen = [] {
        if (rest::DM_REST && rest::DM_REST->mtblPruefOrd_Optionen)
            rest::DM_REST->mtblPruefOrd_Optionen->setFiltered(false);
    };
    // Both boxes stand for the same field, Folgeklasse_ID, one on the primary and one on the
    // secondary degree box. Sharing this code keeps their lists and their writing alike; anzeigen
    // fills both from the row.
    const auto folgeklassen = [this](TAbschnittListe *cb) {
        cb->VorOeffnen = [this, cb] {
            db::Connection *c = verbindung();
            QList<QPair<QVariant, QString>> werte;
            // The list needs the number of terms in a school year as well as the row's own term.
            // Without a school object or a connection it is left with the empty entry, and
            // zeigeWert still adds the stored class.
            if (c && EigeneSchuleObj)
                for (const auto &[id, klasse] :
                     Folgeklassen(*c, wert("Schuljahresabschnitts_ID").toLongLong(),
                                  EigeneSchuleObj->AnzahlAbschnitte()))
                    werte.append({id, klasse});
            listeSetzen(cb, werte);
            zeigeWert(cb, wert("Folgeklasse_ID"));
            return true;
        };
        connect(cb, &QComboBox::activated, this, [this, cb] { setzen("Folgeklasse_ID", cb->currentData()); });
    };
    folgeklassen(lcbxFolgeklasseAktHJSISII);
    folgeklassen(lcbxFolgeklasseAktHJPr);

    connect(lcbxKlassenart, &QComboBox::activated, this,
            [this] { setzen("Klassenart", lcbxKlassenart->currentData()); });
    // the vocational qualification: options of the regulation's vocational course
    lcbxAbschlussBAktHJSISII->VorOeffnen = [this, katalogOeffnen] {
        // The table is the same as for the general degree, but the filter is always asked for the
        // vocational case and for the "B" options, and the choice goes into Abschluss_B.
        return katalogOeffnen(lcbxAbschlussBAktHJSISII,
                              AbschlussFilter(wert("PruefOrdnung").toString(), asdJahrgang(),
                                              wert("ASDSchulgliederung").toString(), true,
                                              QStringLiteral("B")),
                              rest::DM_REST ? rest::DM_REST->mtblPruefOrd_Optionen : nullptr, "OP_Krz",
                              "OP_Name", "Abschluss_B", ui::mtWarning);
    };
    // This copies the callback as it is now, so the line has to come after the assignment to
    // lcbxAbschlussAktHJSISII->NachSchliessen. Both lists filter the same table and need the same
    // clean-up.
    lcbxAbschlussBAktHJSISII->NachSchliessen = lcbxAbschlussAktHJSISII->NachSchliessen;
    connect(lcbxAbschlussBAktHJSISII, &QComboBox::activated, this,
            [this] { setzen("Abschluss_B", lcbxAbschlussBAktHJSISII->currentData()); });
    // clicked comes from the user alone, while setChecked in anzeigen does not raise it, so
    // showing a row cannot write to it.
    connect(chbxAbschlIstPrognose, &QCheckBox::clicked, this, [this](bool an) {
        // Qt has already flipped the box when the click arrives. If the row refuses the value,
        // anzeigen reads the stored "+" or "-" back into it.
        if (!setzen("AbschlIstPrognose", an ? QStringLiteral("+") : QStringLiteral("-")))
            anzeigen();
    });
    // The lambda renews both names in its capture list because structured bindings cannot be
    // captured directly before C++20.
    for (auto [cb, feldName] :
         {std::pair{cbxGesamtNoteGS, "Gesamtnote_GS"}, {cbxGesamtNoteNW, "Gesamtnote_NW"}})
        connect(cb, &QComboBox::activated, this, [this, cb = cb, feldName = feldName] {
            if (!setzen(feldName, cb->currentData()))
                anzeigen();
        });
    connect(btnFehlStd, &QPushButton::clicked, this, [this] { FehlstundenSummeBerechnen(false); });
    connect(btnFehlStundenSummeAuSFehlzeiten, &QPushButton::clicked, this,
            [this] { FehlstundenSummeBerechnen(true); });
    lucbxSchuljahr->VorOeffnen = [this] {
        listeSetzen(lucbxSchuljahr, schuljahre());
        zeigeWert(lucbxSchuljahr, wert("Schuljahresabschnitts_ID"));
        return true;
    };
    connect(lucbxSchuljahr, &QComboBox::activated, this, [this] {
        // A refusal leaves the box on the entry the user picked, so the row's own term is shown
        // again.
        if (!SchuljahrGewaehlt(lucbxSchuljahr->currentData().toLongLong()))
            anzeigen();
    });

    // the competences: a sub-page of the term tabs, added in Einrichten
    tsAnkreuzzeugnisse = new QWidget;
    // The page has no parent until Einrichten adds it to the term tabs, which then own it; the
    // destructor deletes it only if that never took place.
    tsAnkreuzzeugnisse->setObjectName(QStringLiteral("tsAnkreuzzeugnisse"));
    auto *kl = new QVBoxLayout(tsAnkreuzzeugnisse);
    auto *kleiste = new QToolBar(tsAnkreuzzeugnisse);
    kleiste->setObjectName(QStringLiteral("tbAnkreuzkompetenzen"));
    kleiste->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto kbefehl = [&](QAction *&a, const char *name, const QString &text) {
        a = new QAction(text, kleiste);
        a->setObjectName(QString::fromLatin1(name));
        kleiste->addAction(a);
    };
    kbefehl(Act_AnkrKomp_Holen, "Act_AnkrKomp_Holen", QStringLiteral("Kompetenzbeschreibungen holen"));
    kbefehl(Act_AnkrKomp_AlleLoeschen, "Act_AnkrKomp_AlleLoeschen", QStringLiteral("Alle Fächer löschen"));
    kbefehl(Act_AnkrKomp_EinzelfachLoeschen, "Act_AnkrKomp_EinzelfachLoeschen",
            QStringLiteral("Ausgewähltes Fach löschen"));
    kl->addWidget(kleiste);
    grsAKF_Faecher = new QTableWidget(0, 1, tsAnkreuzzeugnisse);
    grsAKF_Faecher->setObjectName(QStringLiteral("grsAKF_Faecher"));
    grsAKF_Faecher->setHorizontalHeaderLabels({QStringLiteral("Fach")});
    grsAKF_Faecher->horizontalHeader()->setStretchLastSection(true);
    grsAKF_Faecher->setSelectionBehavior(QAbstractItemView::SelectRows);
    grsAKF_Faecher->setSelectionMode(QAbstractItemView::SingleSelection);
    grsAKF_Faecher->setEditTriggers(QAbstractItemView::NoEditTriggers);
    kl->addWidget(grsAKF_Faecher, 1);
    // the detail: the phrases of the chosen subject with their level ticks
    grdAKF = new QTableWidget(0, 6, tsAnkreuzzeugnisse);
    grdAKF->setObjectName(QStringLiteral("grdAKF"));
    grdAKF->setHorizontalHeaderLabels({QStringLiteral("Kompetenz"), QStringLiteral("1"), QStringLiteral("2"),
                                       QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    grdAKF->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int i = 1; i <= 5; ++i)
        grdAKF->setColumnWidth(i, 32);
    // The setting is read once, when the page is built. The fifth level column exists either way,
    // so filling and saving need no special case for it.
    grdAKF->setColumnHidden(5, !(TessilSettings && TessilSettings->FAnkreuzstufe5));
    kl->addWidget(grdAKF, 2);
    connect(grsAKF_Faecher, &QTableWidget::currentCellChanged, this, [this] { kompetenzDetailFuellen(); });
    // Runs for a change to a cell, whether the user ticked it or the code filled it. Each tick is
    // written at once with its own statement and takes no part in the term row's editing, so
    // neither Speichern nor Abbrechen affects it.
    connect(grdAKF, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        db::Connection *c = verbindung();
        // kompetenzDetailFuellen sets the flag while it builds the table; without this test each
        // cell it fills would be written back to the database. Column 0 holds the phrase and has
        // no level to save.
        if (m_fuelltDetail || !c || item->column() < 1)
            return;
        // one tick, one statement; read-only without the grade right
        if (!Act_AnkrKomp_Holen->isEnabled()) {
            // The refused tick is already visible, so the rows are read again to take it back.
            kompetenzDetailFuellen();
            return;
        }
        // The table column is the index: a tick in column 3 updates Stufe3 and leaves the other
        // levels of that phrase alone. A column name cannot be a bound value, so it comes from
        // this fixed list, while the tick, the term and the phrase are bound.
        static const char *const spalten[] = {"", "Stufe1", "Stufe2", "Stufe3", "Stufe4", "Stufe5"};
        const QString sql = QStringLiteral("update SchuelerAnkreuzfloskeln set %1=? where Abschnitt_ID=? and "
                                           "Floskel_ID=?")
                                .arg(QLatin1String(spalten[item->column()]));
        if (!c->execute(sql, {item->checkState() == Qt::Checked ? QStringLiteral("+") : QStringLiteral("-"),
                              wert("ID"), grdAKF->item(item->row(), 0)->data(Qt::UserRole)}))
            ui::MessageDialog(c->lastErrorText(), ui::mtError, ui::mbOK);
    });
    lblKompStufen = new QLabel(tsAnkreuzzeugnisse);
    lblKompStufen->setObjectName(QStringLiteral("lblKompStufen"));
    kl->addWidget(lblKompStufen);
    connect(Act_AnkrKomp_Holen, &QAction::triggered, this, [this] { KompetenzenHolen(); });
    connect(Act_AnkrKomp_AlleLoeschen, &QAction::triggered, this, [this] { KompetenzenAlleLoeschen(); });
    connect(Act_AnkrKomp_EinzelfachLoeschen, &QAction::triggered, this,
            [this] { KompetenzenFachLoeschen(); });
}

TAktAbschnittFelder::~TAktAbschnittFelder()
{
    // the sub-page lives in the term tabs unless it was never placed
    if (tsAnkreuzzeugnisse && !tsAnkreuzzeugnisse->parent())
        delete tsAnkreuzzeugnisse;
}

void TAktAbschnittFelder::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    // above the term tabs, in the bar's upper part; scrolled when the user gives the tabs more room
    QWidget *seite = parentWidget();
    auto *box = qobject_cast<QBoxLayout *>(seite ? seite->layout() : nullptr);
    // The splitter is looked for among the page's direct children only, so one of the same name
    // deeper down is not taken. Without it the code below places the fields at the top of the
    // page's layout.
    auto *splt = seite ? seite->findChild<QSplitter *>(QStringLiteral("spltAktHjHorz"), Qt::FindDirectChildrenOnly)
                       : nullptr;
    if (splt && box) {
        // The widget leaves the old layout first, because the scroll area becomes its new parent.
        box->removeWidget(this);
        auto *rahmen = new QScrollArea;
        rahmen->setObjectName(QStringLiteral("scrlbxAktHj"));
        rahmen->setFrameShape(QFrame::NoFrame);
        rahmen->setWidgetResizable(true);
        rahmen->setWidget(this);
        splt->insertWidget(0, rahmen);
        // the commands stay in view however far the fields are scrolled
        auto *unten = qobject_cast<QBoxLayout *>(splt->widget(1) ? splt->widget(1)->layout() : nullptr);
        // The scroll area was inserted at 0, so position 1 now holds what was the splitter's first
        // widget. Its box layout takes the command bar; if there is none, the bar stays under the
        // fields and scrolls with them.
        if (auto *leiste = findChild<QToolBar *>(QStringLiteral("tbAbschnittBefehle")); unten && leiste) {
            layout()->removeWidget(leiste);
            unten->insertWidget(0, leiste);
        }
        // Extra height goes to the tabs, not to the fields.
        splt->setStretchFactor(0, 0);
        splt->setStretchFactor(1, 1);
    } else if (box) {
        box->removeWidget(this);
        box->insertWidget(0, this, 0);
    }
    // The indexOf test lets Einrichten run again without adding the page twice or connecting the
    // tab signal a second time, which would post and load twice for each change.
    if (kartei.pgLD && kartei.pgLD->indexOf(tsAnkreuzzeugnisse) < 0) {
        kartei.pgLD->addTab(tsAnkreuzzeugnisse, QStringLiteral("Kompetenzen für Ankreuzzeugnisse"));
        // Hidden until SchuelerAbschnittAnpassen finds a class with tick-box certificates.
        TReiterSeiten::von(kartei.pgLD)->setSichtbar(tsAnkreuzzeugnisse, false);
        // The signal gives the new index alone, so m_ldSeite remembers the page being left. The
        // tests go by position, 0 for the first page and 1 for the grades; a tab placed in front
        // of them would make the wrong rows be posted.
        connect(kartei.pgLD, &QTabWidget::currentChanged, this, [this](int neu) {
            // leaving the first page posts the term, leaving the grades posts them
            if (DM2 && m_ldSeite == 0 && DM2->qrySchuelerLernabschnitte->isActive() &&
                DM2->qrySchuelerLernabschnitte->state() != db::DatasetState::Browse)
                DM2->qrySchuelerLernabschnitte->post();
            if (DM2 && m_ldSeite == 1 && DM2->qrySchuelerLeistungen->isActive() &&
                DM2->qrySchuelerLeistungen->state() != db::DatasetState::Browse)
                DM2->qrySchuelerLeistungen->post();
            // Set after the two tests and before detailsSetzen. Going from 0 to 1 posts the term
            // row, stores 1 here and then loads what the new page needs.
            m_ldSeite = neu;
            // Tab changes before the first Zeigen load nothing, since the page is not in use yet.
            if (m_zeigt)
                detailsSetzen();
        });
    }
    if (QWidget *ergebnis = kartei.pgLD
                                ? kartei.pgLD->findChild<QWidget *>(QStringLiteral("tsAbschlussBerechnung"))
                                : nullptr;
        ergebnis && !memPruefAlgoErgebnis && ergebnis->layout()) {
        // Made once, and only if the card has the result page with a layout; otherwise the pointer
        // stays null and anzeigen skips it.
        memPruefAlgoErgebnis = new QPlainTextEdit(ergebnis);
        memPruefAlgoErgebnis->setObjectName(QStringLiteral("memPruefAlgoErgebnis"));
        memPruefAlgoErgebnis->setReadOnly(true);
        memPruefAlgoErgebnis->setLineWrapMode(QPlainTextEdit::NoWrap);
        ergebnis->layout()->addWidget(memPruefAlgoErgebnis);
    }
    // The binder needs the data module, so its two fields are made here and not in the
    // constructor. Until then edSumFehlStd is null, which anzeigen allows for.
    if (DM2 && !m_binder) {
        m_binder = new TFeldBinder(DM2->dsSchuelerLernabschnitte, this);
        // The cast relies on the constructor having given the group box with this label a
        // QFormLayout; changing the layout there means changing this line too.
        auto *form = static_cast<QFormLayout *>(lblUeberFehlStundenGrenze->parentWidget()->layout());
        edSumFehlStd =
            m_binder->text(QStringLiteral("SumFehlStd"), lblUeberFehlStundenGrenze->parentWidget());
        edSumFehlStd->setObjectName(QStringLiteral("edSumFehlStd"));
        edSumFehlStdU =
            m_binder->text(QStringLiteral("SumFehlStdU"), lblUeberFehlStundenGrenze->parentWidget());
        edSumFehlStdU->setObjectName(QStringLiteral("edSumFehlStdU"));
        // Rows 0 and 1 push the warning label and the two buttons down, so the sums stand at the
        // top of the box.
        form->insertRow(0, QStringLiteral("Gesamt:"), edSumFehlStd);
        form->insertRow(1, QStringLiteral("Unentschuldigt:"), edSumFehlStdU);
        // Within a student change the fields show once, the row the change ends on.
        connect(DM2->dsSchuelerLernabschnitte, &db::DataSource::datasetEvent, this, [this] {
            if (m_zeigt)
                TWechselArbeit::tun(this, kAnzeigen, [this] { anzeigen(); });
        });
    }
    // Comes last, once the widgets are in place. It fills complete lists, so that anzeigen can
    // show a stored key by its text before a list has been opened.
    listenFuellen();
}

void TAktAbschnittFelder::listenFuellen()
{
    // These are the wide lists used for display. Those with a VorOeffnen are replaced by the
    // choices that fit the term when the user opens them; level, vocational class and class type
    // keep what is read here.
    listeSetzen(lcbxJahrgangAkt,
                auswahl(QStringLiteral("select ID, InternKrz from EigeneSchule_Jahrgaenge where "
                                       "Sichtbar=? order by Sortierung, InternKrz"),
                        {QStringLiteral("+")}));
    // the key as the office knows it, from the identifier
    QList<QPair<QVariant, QString>> fachklassen =
        auswahl(QStringLiteral("select ID, Kennung from EigeneSchule_Fachklassen where Sichtbar=? order by "
                               "Sortierung, FKS_AP_SIM"),
                {QStringLiteral("+")});
    // The query delivers the raw identifier; the reference changes the text in place and leaves
    // the ID, which is what gets stored.
    for (auto &[id, text] : fachklassen)
        text = FachklassenSchluessel(text);
    listeSetzen(lcbxFachKlasseAkt, fachklassen);
    for (QComboBox *cb : {lcbxFolgeklasseAktHJSISII, lcbxFolgeklasseAktHJPr})
        listeSetzen(cb, auswahl(QStringLiteral("select ID, Klasse from Klassen order by Klasse")));
    // Without the REST module or an open catalogue, katalogZeilen returns nothing and the list is
    // left with its empty entry.
    listeSetzen(lcbxKlassenart,
                katalogZeilen(rest::DM_REST ? rest::DM_REST->mtblKlassenart : nullptr, "schluessel", "text"));
    listeSetzen(lucbxSchuljahr, schuljahre());
    listeSetzen(
        lcbxPruefungsordnungAkt,
        katalogZeilen(rest::DM_REST ? rest::DM_REST->mtblPruefOrdnungen : nullptr, "PO_Krz", "PO_Name"));
    for (QComboBox *cb : {lcbxAbschlussAktHJSISII, lcbxAbschlussBAktHJSISII})
        listeSetzen(cb, katalogZeilen(rest::DM_REST ? rest::DM_REST->mtblPruefOrd_Optionen : nullptr,
                                      "OP_Krz", "OP_Name"));
}

QList<QPair<QVariant, QString>> TAktAbschnittFelder::schuljahre() const
{
    // The key is the ID of the school-year term and the text comes from the school object, so
    // without that object the list is empty. The query fixes the order: by year, then by term
    // within the year.
    QList<QPair<QVariant, QString>> r;
    if (!EigeneSchuleObj)
        return r;
    for (const auto &zeile :
         auswahl(QStringLiteral("select ID, Jahr from Schuljahresabschnitte order by Jahr, Abschnitt")))
        r.append({zeile.first, EigeneSchuleObj->SchuljahrAbschnittText(zeile.first.toInt())});
    return r;
}

void TAktAbschnittFelder::Zeigen()
{
    // The flag goes first, because the data source and tab handlers ignore events until it is set.
    // The details are loaded next, so that SchuelerAbschnittAnpassen finds the pupil's term row
    // when it tests rights and fills the fields.
    m_zeigt = true;
    detailsSetzen();
    SchuelerAbschnittAnpassen();
}

void TAktAbschnittFelder::detailsSetzen()
{
    if (!AktSchueler || !m_kartei || !m_kartei->pgLD)
        return;
    // the term page always, the open sub-page adds its own rows
    TSchuelerDetails d{sdAbschnitt};
    // The sub-page is recognised by its object name, not by its position. A page named in none of
    // the tests below loads just the term rows.
    const QString ld =
        m_kartei->pgLD->currentWidget() ? m_kartei->pgLD->currentWidget()->objectName() : QString();
    if (ld == QLatin1String("tsLD_Faecher"))
        d << sdLeistung;
    else if (ld == QLatin1String("tsLD_Bemerkungen"))
        d << sdAbschnittBem;
    else if (ld == QLatin1String("tsLD_Fehlzeiten"))
        d << sdFehlzeiten;
    // The set is handed over only if it differs from the one in force, but DetailsLaden is called
    // either way.
    if (!(AktSchueler->SichtbareDetails() == d))
        AktSchueler->setSichtbareDetails(d);
    AktSchueler->DetailsLaden();
}

db::Dataset *TAktAbschnittFelder::abschnitte() const
{
    // Null stands for no usable row at all: no data module, a closed query or an empty result.
    // Every reader and writer of the row starts here, so one null test covers the three cases.
    db::Dataset *la = DM2 ? DM2->qrySchuelerLernabschnitte : nullptr;
    return la && la->isActive() && !la->isEmpty() ? la : nullptr;
}

db::Field *TAktAbschnittFelder::feld(const char *name) const
{
    db::Dataset *la = abschnitte();
    return la ? la->findField(QString::fromLatin1(name)) : nullptr;
}

QVariant TAktAbschnittFelder::wert(const char *name) const
{
    // Gives an invalid value when there is no row or no such field, so callers can convert without
    // a test: toInt() gives 0, toString() an empty text, and leer() is true.
    db::Field *f = feld(name);
    return f ? f->value() : QVariant();
}

bool TAktAbschnittFelder::setzen(const char *name, const QVariant &v)
{
    // The way in for changes to a term field. It fails without a row, without the field or when
    // the term is not editable, and the caller then has to put its widget back. The value is not
    // stored yet; it waits in the open row for a post.
    db::Dataset *la = abschnitte();
    db::Field *f = feld(name);
    if (!la || !f || !abschnittBearbeitbar())
        return false;
    // edit() is called only from Browse, so several fields can be changed one after another in the
    // same pending edit, and a row being inserted is left in that state.
    if (la->state() == db::DatasetState::Browse && !la->edit())
        return false;
    return f->setValue(v);
}

QString TAktAbschnittFelder::asdJahrgang() const
{
    // Looks up the level's statistical code through the row's Jahrgang_ID, so a level just chosen
    // but not yet saved already counts. Empty when the row has no level.
    db::Connection *c = verbindung();
    const QVariant id = wert("Jahrgang_ID");
    if (!c || leer(id))
        return QString();
    return c->scalar(QStringLiteral("select ASDJahrgang from EigeneSchule_Jahrgaenge where ID=?"), {id})
        .toString();
}

bool TAktAbschnittFelder::abschnittBearbeitbar() const
{
    if (!m_kartei)
        return false;
    // The card's callbacks may be unset, so each is tested before the call and a missing one
    // counts as no right.
    const TKarteiUmgebung &u = m_kartei->Umgebung();
    TAbschnittEingabe e;
    e.IstAdmin = u.IsAdmin && u.IsAdmin();
    e.Recht23 = u.Darf && u.Darf(23);
    e.ZeileAbschnitt = wert("Schuljahresabschnitts_ID").toInt();
    e.AktuellerAbschnitt = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    // The class teacher's way in needs three things together: right 22, a class in the term row
    // and being the teacher of exactly that class. A term without a class therefore gives no
    // access this way. How this weighs against administrator and right 23 is decided by
    // AbschnittBearbeitbarSetzen.
    const QVariant klasse = wert("Klassen_ID");
    e.LeistungsdatenAendern = u.Darf && u.Darf(22) && !leer(klasse) && u.IstKlassenlehrer &&
                              u.IstKlassenlehrer(klasse.toLongLong());
    return AbschnittBearbeitbarSetzen(e).Bearbeitbar;
}

void TAktAbschnittFelder::anzeigen()
{
    TWechselArbeit::erledigt(this, kAnzeigen);
    db::Dataset *la = abschnitte();
    lblAbschnitt->setText(la ? wert("SemesterBez").toString() : QString());
    // The class by its name: the term's classes are read when the list does not have it yet.
    if (const QVariant klasse = wert("Klassen_ID"); !leer(klasse) && ui::findeWert(cbxKlasse, klasse) < 0)
        if (db::Connection *c = verbindung()) {
            // Without this refill zeigeWert would add the class as a bare number. The test before
            // it keeps the query away as long as the list already knows the class.
            QList<QPair<QVariant, QString>> werte;
            for (const auto &[id, name] :
                 AbschnittsKlassen(*c, wert("Schuljahresabschnitts_ID").toLongLong()))
                werte.append({id, name});
            listeSetzen(cbxKlasse, werte);
        }
    zeigeWert(cbxKlasse, wert("Klassen_ID"));
    zeigeWert(lcbxJahrgangAkt, wert("Jahrgang_ID"));
    zeigeWert(lcbxFachKlasseAkt, wert("Fachklasse_ID"));
    zeigeWert(lcbxPruefungsordnungAkt, wert("PruefOrdnung"));
    zeigeWert(lcbxFolgeklasseAktHJSISII, wert("Folgeklasse_ID"));
    zeigeWert(lcbxFolgeklasseAktHJPr, wert("Folgeklasse_ID"));
    zeigeWert(lcbxAbschlussAktHJSISII, wert("Abschluss"));
    zeigeWert(lcbxAbschlussBAktHJSISII, wert("Abschluss_B"));
    zeigeWert(lcbxKlassenart, wert("Klassenart"));
    zeigeWert(lucbxSchuljahr, wert("Schuljahresabschnitts_ID"));
    zeigeWert(cbxGesamtNoteGS, wert("Gesamtnote_GS"));
    zeigeWert(cbxGesamtNoteNW, wert("Gesamtnote_NW"));
    chbxAbschlIstPrognose->setChecked(wert("AbschlIstPrognose").toString() == QLatin1String("+"));
    edNPFaecher->setText(wert("MoeglNPFaecher").toString());
    // A long list would otherwise be scrolled to its end, since setText leaves the cursor there.
    edNPFaecher->setCursorPosition(0);
    // the rules write their lines with Windows line ends
    if (memPruefAlgoErgebnis)
        memPruefAlgoErgebnis->setPlainText(
            wert("PruefAlgoErgebnis").toString().replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // the subject by its short name; the list is read again only for a subject it lacks
    if (const QVariant np = wert("NPV_Fach_ID"); !leer(np) && ui::findeWert(lcbxNachprFachAktHJSISII, np) < 0)
        nachpruefFaecherFuellen();
    zeigeWert(lcbxNachprFachAktHJSISII, wert("NPV_Fach_ID"));
    const QVariant art = wert("AbschlussArt");
    // The value is turned into a number first, because the entries carry numbers. An empty field
    // shows entry 0; a number outside the list leaves the box without a choice instead of adding
    // an entry as zeigeWert does.
    cbxAbschlArtAktHJSISII->setCurrentIndex(leer(art) ? 0 : ui::findeWert(cbxAbschlArtAktHJSISII, art.toInt()));
    {
        const QSignalBlocker b(cbxZeugnisart);
        // An empty code gives index -1, so no entry is selected. zeigeWert is not used because it
        // would pick entry 0 for an empty value, and this box is given no empty first entry in the
        // constructor.
        const QString code = wert("Zeugnisart").toString();
        int i = code.isEmpty() ? -1 : ui::findeWert(cbxZeugnisart, code);
        // A code the list does not offer stays visible as it is stored.
        if (i < 0 && !code.isEmpty()) {
            cbxZeugnisart->addItem(code, code);
            i = cbxZeugnisart->count() - 1;
        }
        cbxZeugnisart->setCurrentIndex(i);
    }
    const bool ueber =
        FehlstundenGrenzeErreicht(wert("SumFehlStd").toInt(), wert("FehlstundenGrenzwert").toInt());
    lblUeberFehlStundenGrenze->setVisible(ueber);
    // The warning label, the bold font and the red text all follow the same flag and are set in
    // both directions, so the marks vanish again when the next row is below the limit.
    if (edSumFehlStd) {
        QFont f = edSumFehlStd->font();
        f.setBold(ueber);
        edSumFehlStd->setFont(f);
        ui::StilSetzen(edSumFehlStd, ueber ? QStringLiteral("color: red") : QString());
    }
    if (m_binder)
        m_binder->anzeigen();
    // Save and cancel need a row being edited or inserted, delete and edit a row at rest; without
    // a row all four are off. Rights play no part here: AbschnittBearbeiten and AbschnittLoeschen
    // test them when they are called.
    const bool zeilen = la != nullptr;
    const bool bearbeitet = zeilen && la->state() != db::DatasetState::Browse;
    actSpeichern->setEnabled(bearbeitet);
    actAbbrechen->setEnabled(bearbeitet);
    actLoeschen->setEnabled(zeilen && !bearbeitet);
    actBearbeiten->setEnabled(zeilen && !bearbeitet);
}

QString FehlstundenSummenFrage(bool ausFehlzeiten)
{
    return (ausFehlzeiten
                ? QStringLiteral("Es werden nun die Fehlstunden-Summen aus den Einzel-Fehlzeiten berechnet.")
                : QStringLiteral("Es werden nun die Fehlstunden-Summen aus den Einzel-Einträgen bei den "
                                 "Fächern berechnet.")) +
           QStringLiteral("\n\r(Achtung: Die vorhandenen Fehlstunden-Summen werden dabei überschrieben)!");
}

bool TAktAbschnittFelder::FehlstundenSummeBerechnen(bool ausFehlzeiten)
{
    // Posts what is pending, runs the group operation for this one pupil and reads the term again.
    // False covers a refusal by the user as well as an error. It does not start while another
    // group run is active.
    db::Dataset *la = abschnitte();
    db::Connection *c = verbindung();
    if (!la || !c || !AktSchueler || !abschnittBearbeitbar() || groups::TGruppenLauf::laeuft())
        return false;
    // An absence still being typed is not in the database yet, so it is posted before the sums are
    // taken; if that fails, nothing is calculated.
    if (ausFehlzeiten && DM2 && DM2->qryFehlStunden->isActive() &&
        DM2->qryFehlStunden->state() != db::DatasetState::Browse && !DM2->qryFehlStunden->post())
        return false;
    if (ui::MessageDialog(FehlstundenSummenFrage(ausFehlzeiten), ui::mtWarning, ui::mbOKCancel) != ui::mrOk)
        return false;
    // with the absence records as the school's way of counting, the subject button sums them too
    const bool ausEinzelFehlzeiten =
        ausFehlzeiten || (TessilSettings && TessilSettings->FFehlzeitenBerechnungsmodus == 1);
    // a pending change of the row is saved first, the sums must not undo it
    if (la->state() != db::DatasetState::Browse && !la->post()) {
        // The dataset's own error text is preferred; the general sentence stands in when it gives
        // none.
        ui::MessageDialog(la->lastError().isEmpty()
                              ? QStringLiteral("Der Lernabschnitt konnte nicht gespeichert "
                                               "werden.")
                              : la->lastError(),
                          ui::mtError, ui::mbOK);
        return false;
    }
    // Term and row ID are taken while the query is open: the ID is needed to find the same row
    // again after the reload.
    const qint64 sja = wert("Schuljahresabschnitts_ID").toLongLong();
    const QVariant zeile = wert("ID");
    groups::TLaufErgebnis ergebnis;
    QStringList befunde;
    {
        // The block ends the run before the term query is reopened, so the findings are copied out
        // while the run object still exists.
        groups::TGruppenLauf lauf(*c);
        groups::TGruppenAufruf aufruf{lauf, {AktSchueler->ID}, {}, {AktSchueler->ID}, int(sja), {}};
        ergebnis = groups::FehlStundenAktualisieren(aufruf, sja, ausEinzelFehlzeiten);
        befunde = lauf.befunde();
    }
    if (auto *q = qobject_cast<db::Query *>(la)) {
        q->close();
        q->open();
        q->locate(QStringLiteral("ID"), zeile);
    }
    // The page is refreshed before the result is examined, so what the run did write is on screen
    // even when an error message follows.
    SchuelerAbschnittAnpassen();
    if (!ergebnis.fehler.isEmpty()) {
        ui::MessageDialog(QStringLiteral("Die Fehlstunden konnten nicht berechnet werden:\n") +
                              ergebnis.meldungsZeilen(befunde).join(u'\n'),
                          ui::mtError, ui::mbOK);
        return false;
    }
    return true;
}

bool TAktAbschnittFelder::SchuljahrGewaehlt(qint64 schuljahresabschnittsID)
{
    db::Dataset *la = abschnitte();
    db::Connection *c = verbindung();
    const TKarteiUmgebung *u = m_kartei ? &m_kartei->Umgebung() : nullptr;
    // Reserved for the administrator, whatever the other rights allow. The empty entry of the list
    // arrives as 0 and is refused, because a term must belong to a school year.
    if (!la || !c || !u || !(u->IsAdmin && u->IsAdmin()) || schuljahresabschnittsID <= 0)
        return false;
    // Picking the same term again is a success without opening the row for editing.
    if (schuljahresabschnittsID == wert("Schuljahresabschnitts_ID").toLongLong())
        return true;
    // Year and term number are read before anything changes, so an unknown ID stops here with the
    // row untouched. They are copied into Jahr and Abschnitt at the end, where the row has these
    // as data fields.
    db::ResultSet rs;
    if (!c->select(QStringLiteral("select Jahr, Abschnitt from Schuljahresabschnitte where ID=?"), rs,
                   {schuljahresabschnittsID}) ||
        rs.rows.isEmpty())
        return false;
    // A pupil may have one row per school-year term and WechselNr; the row itself is left out of
    // the count. If row 40 is to move to term 5 and row 31 holds term 5 with the same WechselNr,
    // the count is 1 and the move is refused. With a different WechselNr it is 0 and the move goes
    // on.
    const int belegt =
        c->scalar(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                 "Schuljahresabschnitts_ID=? and WechselNr=? and ID<>?"),
                  {wert("Schueler_ID"), schuljahresabschnittsID, wert("WechselNr").toInt(), wert("ID")})
            .toInt();
    if (belegt > 0) {
        ui::MessageDialog(QStringLiteral("Für dieses Schuljahr hat der Schüler bereits einen Lernabschnitt."),
                          ui::mtError, ui::mbOK);
        return false;
    }
    if (!setzen("Schuljahresabschnitts_ID", schuljahresabschnittsID))
        return false;
    // the row's own copy of year and term, where it stores one
    for (auto [name, i] : {std::pair{"Jahr", 0}, {"Abschnitt", 1}})
        if (db::Field *f = feld(name); f && f->kind() == db::FieldKind::Data)
            f->setValue(rs.rows.first().value(i));
    return true;
}

bool TAktAbschnittFelder::AbschnittBearbeiten()
{
    db::Dataset *la = abschnitte();
    if (!la || la->state() != db::DatasetState::Browse || !abschnittBearbeitbar())
        return false;
    // The fields do not need this step, since setzen opens the row itself. The refresh afterwards
    // switches the save and cancel buttons to the new state.
    const bool ok = la->edit();
    anzeigen();
    return ok;
}

void TAktAbschnittFelder::SchuelerAbschnittAnpassen()
{
    if (!m_kartei)
        return;
    const TKarteiUmgebung &u = m_kartei->Umgebung();
    // Rights are settled first, with the class teacher's case included, and the answer goes into
    // the second, fuller call as LeistungsdatenAendern. That call adds the grade locks, school
    // form, branch and level and yields the layout switches too.
    const bool bearbeitbar = abschnittBearbeitbar();
    TAbschnittEingabe e;
    e.IstAdmin = u.IsAdmin && u.IsAdmin();
    e.Recht23 = u.Darf && u.Darf(23);
    e.ZeileAbschnitt = wert("Schuljahresabschnitts_ID").toInt();
    e.AktuellerAbschnitt = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    e.LeistungsdatenAendern = bearbeitbar;
    e.NoteneingabeGesperrt = TessilSettings && TessilSettings->FSchulOptionen.NoteneingabeGesperrt;
    // The grade lock has two sources: the school-wide setting above and the NotenGesperrt mark in
    // the pupil's own row. Both are passed on, and r.Gesperrt is the combined answer used below.
    db::Query *s = AktSchueler ? AktSchueler->Datenquelle() : nullptr;
    db::Field *ng = s && s->isActive() ? s->findField(QStringLiteral("NotenGesperrt")) : nullptr;
    e.NotenGesperrt = ng && ng->asString() == QLatin1String("+");
    e.SF = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
    e.Gliederung = wert("ASDSchulgliederung").toString();
    e.ASDJahrgang = asdJahrgang();
    const TAbschnittErgebnis r = AbschnittBearbeitbarSetzen(e);
    // The general layout goes first. The lines after it narrow single widgets further, so moving
    // this call down would undo them.
    LayoutAnwenden(this, r.controls);
    // the rules decide when these show; their dialogs must be there as well
    for (auto [a, dlg] : {std::pair{Act_ZeugnisAbs_Nachpruefungen, "TFrm_Nachpruefungen"},
                          std::pair{Act_ZeugnisAbs_Versetzungs_SpielModus, "TFrmPrognosePlanspiel"}})
        if (!StartDialogRegistriert(QString::fromLatin1(dlg)))
            a->setVisible(false);
    lblNoteneingabeGesperrt->setVisible(r.Gesperrt);
    // The class needs more than an editable term: the administrator or right 12. KlasseGewaehlt
    // asks the same again before it writes.
    cbxKlasse->setEnabled(r.Bearbeitbar && (e.IstAdmin || (u.Darf && u.Darf(12))));
    for (QComboBox *cb :
         {static_cast<QComboBox *>(lcbxJahrgangAkt), static_cast<QComboBox *>(lcbxFachKlasseAkt),
          static_cast<QComboBox *>(lcbxPruefungsordnungAkt),
          static_cast<QComboBox *>(lcbxFolgeklasseAktHJSISII),
          static_cast<QComboBox *>(lcbxAbschlussAktHJSISII),
          static_cast<QComboBox *>(lcbxNachprFachAktHJSISII), cbxAbschlArtAktHJSISII, cbxZeugnisart,
          static_cast<QComboBox *>(lcbxKlassenart), static_cast<QComboBox *>(lcbxAbschlussBAktHJSISII),
          static_cast<QComboBox *>(lcbxFolgeklasseAktHJPr)})
        cb->setEnabled(r.Bearbeitbar);
    chbxAbschlIstPrognose->setEnabled(r.Bearbeitbar);
    btnFehlStundenSummeAuSFehlzeiten->setEnabled(r.Bearbeitbar);
    // learning-area grades: with grade input open and the term editable
    for (QComboBox *cb : {cbxGesamtNoteGS, cbxGesamtNoteNW})
        cb->setEnabled(r.Bearbeitbar && !r.Gesperrt);
    // the term's school year is the administrator's to change
    lucbxSchuljahr->setEnabled(e.IstAdmin && abschnitte());
    if (m_binder)
        m_binder->setReadOnly(!r.Bearbeitbar);
    actEinfuegen->setVisible(r.Bearbeitbar &&
                             StartDialogRegistriert(QStringLiteral("TFrm_AbschnittNeuIndiv")));
    actSprungNachOben->setVisible(StartDialogRegistriert(QStringLiteral("TFrm_KlassenAuswahl")));
    actSprungNachOben->setEnabled(r.Bearbeitbar);
    // the window's actions of the same names follow the tab rules; these follow their dialogs
    Act_ZeugnisAbs_Zertifikate->setVisible(
        (e.SF == sfBK || e.SF == sfSB) && StartDialogRegistriert(QStringLiteral("TFrm_ZertifikateZuweisen")));
    Act_ZeugnisAbs_Bemerkungen->setVisible(StartDialogRegistriert(QStringLiteral("TFrm_ZeugnisBem")));
    // These follow the subjects' editability, not the term's. The state of Act_AnkrKomp_Holen is
    // also what the tick table asks before it saves a tick, so this line decides about ticking as
    // well.
    Act_AnkrKomp_Holen->setEnabled(r.FaecherBearbeitbar);
    Act_AnkrKomp_AlleLoeschen->setEnabled(r.FaecherBearbeitbar);
    Act_AnkrKomp_EinzelfachLoeschen->setEnabled(r.FaecherBearbeitbar);

    // the competence page for a class with tick-box certificates
    if (m_kartei->pgLD) {
        const QVariant klasse = wert("Klassen_ID");
        db::Connection *c = verbindung();
        // A term without a class counts as no. The mark sits on the class, so choosing another one
        // can make the competence tab appear or vanish at the next run.
        const bool ankreuz =
            c && !leer(klasse) &&
            c->scalar(QStringLiteral("select Ankreuzzeugnisse from Klassen where ID=?"), {klasse})
                    .toString() == QLatin1String("+");
        TReiterSeiten::von(m_kartei->pgLD)->setSichtbar(tsAnkreuzzeugnisse, ankreuz);
        // The subject list costs queries, so it is read only when the tab is shown.
        if (ankreuz)
            kompetenzListeFuellen();
    }
    // what the term shows on the whole card (memos, buttons and labels of the other parts too)
    TAbschnittSeitenEingabe a;
    a.SF = e.SF;
    a.SekStufe = AktSchueler ? AktSchueler->SekStufe() : QString();
    a.SekStufeDetail = AktSchueler ? AktSchueler->SekStufeDetail() : QString();
    a.Gliederung = e.Gliederung;
    a.ASDJahrgang = e.ASDJahrgang;
    a.Abschnitt = wert("Abschnitt").toInt();
    // Two terms per year are assumed while there is no school object.
    a.AbschnitteProJahr = EigeneSchuleObj ? EigeneSchuleObj->AnzahlAbschnitte() : 2;
    a.HatFoerderschwerpunkt = !leer(wert("Foerderschwerpunkt_ID"));
    db::Field *lsb = s && s->isActive() ? s->findField(QStringLiteral("Lernstandsbericht")) : nullptr;
    a.Lernstandsbericht = lsb && lsb->asString() == QLatin1String("+");
    a.Gesperrt = r.Gesperrt;
    a.SumFehlStd = wert("SumFehlStd").toInt();
    a.FehlstundenGrenzwert = wert("FehlstundenGrenzwert").toInt();
    a.FehlzeitenModusS1 = TessilSettings ? TessilSettings->FFehlzeitenBerechnungsmodus : 0;
    a.FehlzeitenModusS2 = TessilSettings ? TessilSettings->FFehlzeitenBerechnungsmodusS2 : 0;
    TLayoutZustand seite = AbschnittSeiteAnpassen(a);
    seite.erase(QStringLiteral("tsAnkreuzzeugnisse")); // the tab is switched above
    LayoutAnwenden(m_kartei, seite);
    // points are chosen in the qualification phase only; everywhere else the grades show
    if (!m_rbNoten) // the grade page's switch, found once: a search walks the whole card
        m_rbNoten = m_kartei->findChild<QRadioButton *>(QStringLiteral("rbNoten"));
    // isHidden tells that the switch itself was hidden. isVisible would also be false when merely
    // another tab is in front, and the user's choice of points would then be lost.
    if (m_rbNoten && m_rbNoten->isHidden())
        m_rbNoten->setChecked(true);
    // the degree box of the pupil's level; the learning-area grades where the school form grades
    // them (tag of the layout rules) and only in the lower secondary level
    const bool primar = a.SekStufe == QLatin1String("Pr");
    m_abschlussPr->setVisible(primar);
    m_abschlussSek->setVisible(!primar);
    // Tag is read after LayoutAnwenden has run, since the layout rules supply it; a box without
    // the property gives 0 and stays hidden. Primary pupils never see the panel, and others only
    // at level SI.
    pnlGesamtnoten->setVisible(!primar && pnlGesamtnoten->property("Tag").toInt() == 1 &&
                               a.SekStufeDetail == QLatin1String("SI"));
    // Last, because the values and the state of the edit buttons have to be set on top of the
    // switches made above.
    anzeigen();
}

bool TAktAbschnittFelder::eventFilter(QObject *watched, QEvent *event)
{
    // Delete and Backspace clear the two watched boxes. The display changes only if the row took
    // the null, and the key is swallowed either way so the box does not act on it. The first box
    // goes to its empty entry 0, the second to -1, the same as anzeigen shows for an empty field.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            if (watched == cbxAbschlArtAktHJSISII) {
                if (setzen("AbschlussArt", QVariant()))
                    cbxAbschlArtAktHJSISII->setCurrentIndex(0);
                return true;
            }
            if (watched == cbxZeugnisart) {
                if (setzen("Zeugnisart", QVariant()))
                    cbxZeugnisart->setCurrentIndex(-1);
                return true;
            }
        }
    }
    return TKarteiSeitenInhalt::eventFilter(watched, event);
}

void TAktAbschnittFelder::abschlussGewaehlt()
{
    const QVariant neu = lcbxAbschlussAktHJSISII->currentData();
    // Read before setzen overwrites it; the comparison below needs the former degree to tell a new
    // choice from picking the same one again.
    const QVariant alt = wert("Abschluss");
    if (!setzen("Abschluss", neu))
        return;
    // the leaving data follow the newly chosen qualification, in the student's current term only
    if (leer(neu) || neu.toString() == alt.toString() || !AktSchueler)
        return;
    db::Query *s = AktSchueler->Datenquelle();
    if (!s || !s->isActive() || s->isEmpty())
        return;
    // An older term can be corrected without touching the pupil's leaving data: the two IDs must
    // match before anything is copied.
    if (s->fieldByName(QStringLiteral("Schuljahresabschnitts_ID"))->asLargeInt() !=
        wert("Schuljahresabschnitts_ID").toLongLong())
        return;
    db::Dataset *op = rest::DM_REST ? rest::DM_REST->mtblPruefOrd_Optionen : nullptr;
    if (!op || !op->isActive())
        return;
    // The degree list may still have its filter on, and the option looked for could be hidden by
    // it. The filter is lifted for the search and put back as it was found.
    const bool gefiltert = op->isFiltered();
    op->setFiltered(false);
    QString art;
    if (op->locate(QStringLiteral("OP_Krz"), neu))
        if (db::Field *f = op->findField(QStringLiteral("OP_Abgangsart_B")))
            art = f->asString();
    op->setFiltered(gefiltert);
    // An option without a leaving type leaves the pupil's existing data alone.
    if (art.isEmpty())
        return;
    if (s->state() == db::DatasetState::Browse && !s->edit())
        return;
    // The level comes from the pupil's row, not from the term. Both values are only set in the
    // pupil's open row and are not posted here.
    s->fieldByName(QStringLiteral("Entlassjahrgang_ID"))
        ->setValue(s->fieldByName(QStringLiteral("Jahrgang_ID"))->value());
    s->fieldByName(QStringLiteral("Entlassart"))->setValue(art);
}

void TAktAbschnittFelder::nachpruefFaecherFuellen()
{
    // Without a connection or a term row the list still gets its empty entry, so nothing from the
    // previous pupil remains to be chosen.
    QList<QPair<QVariant, QString>> werte;
    if (db::Connection *c = verbindung(); c && abschnitte())
        for (const auto &[id, krz] : NachpruefFaecher(*c, wert("ID").toLongLong()))
            werte.append({id, krz});
    listeSetzen(lcbxNachprFachAktHJSISII, werte);
}

bool TAktAbschnittFelder::lcbxNachprFachAktHJSISIIClick()
{
    db::Connection *c = verbindung();
    const QVariant fach = lcbxNachprFachAktHJSISII->currentData();
    // If the row refuses the subject, the box is put back to the stored one. The empty entry is
    // written as null.
    if (!c || !setzen("NPV_Fach_ID", leer(fach) ? QVariant() : fach)) {
        zeigeWert(lcbxNachprFachAktHJSISII, wert("NPV_Fach_ID"));
        return false;
    }
    if (const QString meldung = NachpruefFachMeldung(*c, fach); !meldung.isEmpty()) {
        ui::MessageDialog(meldung, ui::mtError, ui::mbOK);
        // The subject is already in the row when it is checked, so a refused one has to be taken
        // out again. The field ends up empty and not on the subject it held before.
        setzen("NPV_Fach_ID", QVariant());
        zeigeWert(lcbxNachprFachAktHJSISII, QVariant());
        return false;
    }
    return true;
}

bool TAktAbschnittFelder::KlasseGewaehlt(qint64 klassenID)
{
    // The empty entry arrives as 0 and is turned away, so a class can be exchanged here but not
    // removed.
    if (!m_kartei || klassenID <= 0)
        return false;
    const TKarteiUmgebung &u = m_kartei->Umgebung();
    db::Connection *c = verbindung();
    if (!c || !((u.IsAdmin && u.IsAdmin()) || (u.Darf && u.Darf(12))))
        return false;
    // the level the class brings must belong to the term's branch as it stood when the list opened
    const QVariantMap daten = KlassenDatenFuerAbschnitt(*c, klassenID, wert("ASDSchulgliederung").toString());
    if (!setzen("Klassen_ID", klassenID))
        return false;
    // The map's keys are field names of the term row. They are set after the class, one by one,
    // and a name the row does not have is passed over because setzen just returns false. All of it
    // stays in one pending edit.
    for (auto it = daten.begin(); it != daten.end(); ++it)
        setzen(it.key().toLatin1().constData(), it.value());
    anzeigen();
    return true;
}

bool TAktAbschnittFelder::AbschnittSpeichern()
{
    db::Dataset *la = abschnitte();
    // False also means that nothing was pending, so it is not by itself a sign of an error.
    if (!la || la->state() == db::DatasetState::Browse)
        return false;
    const bool ok = la->post();
    anzeigen();
    return ok;
}

bool TAktAbschnittFelder::AbschnittLoeschen()
{
    db::Dataset *la = abschnitte();
    if (!la || !AktSchueler || !abschnittBearbeitbar())
        return false;
    db::Query *s = AktSchueler->Datenquelle();
    // The pupil's current term is read from the pupil's own row; 0 stands for unknown when that
    // row is not available.
    const qint64 aktuell = s && s->isActive() && !s->isEmpty()
                               ? s->fieldByName(QStringLiteral("Schuljahresabschnitts_ID"))->asLargeInt()
                               : 0;
    // WechselNr is passed as a variant, so the rule can still see a null, which toInt would turn
    // into 0.
    if (!AbschnittLoeschbar(wert("Schuljahresabschnitts_ID").toLongLong(), aktuell, wert("WechselNr"))) {
        ui::MessageDialog(AbschnittNichtLoeschbarText(), ui::mtInformation, ui::mbOK);
        return false;
    }
    if (ui::MessageDialog(QStringLiteral("Lernabschnitt löschen?"), ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return false;
    const bool ok = la->remove();
    // After the removal the dataset stands on another row or on none, so rights, layout and fields
    // are worked out again and not just the values. This also runs when the removal failed.
    SchuelerAbschnittAnpassen();
    return ok;
}

void TAktAbschnittFelder::MahndatumEingeben()
{
    db::Dataset *l = DM2 ? DM2->qrySchuelerLeistungen : nullptr;
    // Works on the grade row selected in the subject list, not on the term row, and asks the
    // action's enabled state again.
    if (!l || !l->isActive() || l->isEmpty() || !mniMahnDatum->isEnabled())
        return;
    if (l->fieldByName(QStringLiteral("Warnung"))->asString() == QLatin1String("-")) {
        ui::MessageDialog(QStringLiteral("Aktivieren Sie zuerst die Mahnung"), ui::mtInformation, ui::mbOK);
        return;
    }
    QString text;
    if (!ui::askText(this, QStringLiteral("Mahndatum eingeben"), QStringLiteral("Mahndatum"), text))
        return;
    const auto datum = MahndatumLesen(text);
    if (!datum) {
        ui::MessageDialog(QStringLiteral("Falsche Mahndatum"), ui::mtError, ui::mbOK);
        return;
    }
    // The date is parsed before the row is opened, so a wrong entry leaves no edit behind. Unlike
    // the term fields, the value is posted at once.
    if (l->state() == db::DatasetState::Browse && !l->edit())
        return;
    l->fieldByName(QStringLiteral("Warndatum"))->setValue(*datum);
    l->post();
}

void TAktAbschnittFelder::FaecherSortieren()
{
    TFrm_AbschnittWaehlen dlg(this);
    dlg.setWindowTitle(QStringLiteral("Abschnitt auswählen"));
    // Both a closed dialog and an accepted one without a chosen term end here, before any sorting
    // starts.
    if (ui::execModal(&dlg) != QDialog::Accepted || dlg.SJA_ID() <= 0)
        return;
    TSchulFach *fach = FachObjekt();
    if (!fach)
        return;
    // Each override cursor needs its own restore. It is taken back before the messages, so the
    // user does not face a dialog with the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    fach->SortierungKomplettNeuAufbauen(dlg.SJA_ID());
    QApplication::restoreOverrideCursor();
    // an error is shown as such, never as "Fertig"
    if (!fach->SortierFehler().isEmpty())
        ui::MessageDialog(QStringLiteral("Die Fächer konnten nicht neu sortiert werden:\n") +
                              fach->SortierFehler().join(u'\n'),
                          ui::mtError, ui::mbOK);
    else
        ui::MessageDialog(QStringLiteral("Fertig"), ui::mtInformation, ui::mbOK);
}

void TAktAbschnittFelder::NachpruefungenZeigen()
{
    db::Dataset *la = abschnitte();
    if (!la || !abschnittBearbeitbar() || !AktSchueler)
        return;
    // the dialog writes the row itself: a pending edit goes first
    la->checkBrowseMode();
    // Kept from before the dialog, to return to the same term after the reload.
    const QVariant id = wert("ID");
    if (!StartDialogAufrufen(
            QStringLiteral("TFrm_Nachpruefungen"),
            {{QStringLiteral("Abschnitt_ID"), id}, {QStringLiteral("Schueler_ID"), AktSchueler->ID}}))
        return;
    // The open queries do not see what the dialog wrote, so both the term and the grades are read
    // again. Only the term is put back on its row, since the page and its commands depend on that
    // position.
    if (auto *q = qobject_cast<db::Query *>(la)) {
        q->close();
        q->open();
        q->locate(QStringLiteral("ID"), id);
    }
    if (DM2 && DM2->qrySchuelerLeistungen && DM2->qrySchuelerLeistungen->isActive()) {
        DM2->qrySchuelerLeistungen->close();
        DM2->qrySchuelerLeistungen->open();
    }
    anzeigen();
}

void TAktAbschnittFelder::SprungNachOben()
{
    // the button is enabled by the term page's editability; the command asks again
    if (!AktSchueler || !abschnittBearbeitbar())
        return;
    // the chooser answers through its result map (the arguments are passed as a copy)
    TDialogErgebnis ergebnis(new QVariantMap);
    const QVariantMap args{{QStringLiteral("Titel"),
                            QStringLiteral("Bitte wählen Sie die Klasse aus, in die der Schüler wechselt")},
                           {QStringLiteral("MitCheckboxen"), false},
                           {QStringLiteral("Ergebnis"), QVariant::fromValue(ergebnis)}};
    if (!StartDialogAufrufen(QString::fromLatin1(DlgKlassenAuswahl), args))
        return;
    // An answer without a class reads as 0, so a dialog left without a choice ends here with
    // nothing moved.
    const qint64 klasse = ergebnis->value(QStringLiteral("Klassen_ID")).toLongLong();
    if (klasse < 1)
        return;
    if (!AktSchueler->InternerWechsel(klasse, QStringLiteral("-"), false))
        return;
    // Reached only after a successful move.
    if (m_kartei)
        m_kartei->ResetStandardPage();
    ui::MessageDialog(
        QStringLiteral("Sprung nach oben ausgeführt...Bitte prüfen Sie nun beim Schüler dir Angaben "
                       "über Klasse, Jahrgang usw."),
        ui::mtInformation, ui::mbOK);
}

void TAktAbschnittFelder::kompetenzListeFuellen()
{
    // Emptied first, so no subject of the previous term remains if the term has no ID or the query
    // fails.
    grsAKF_Faecher->setRowCount(0);
    const QVariant id = wert("ID");
    // The detail module's subject list: its texts name the other-phrases group by the setting.
    db::Query *q = DM2 ? DM2->qrySchuelerAKF_Faecher : nullptr;
    if (!q || leer(id))
        return;
    q->close();
    q->setParam(QStringLiteral("AID"), id.toLongLong());
    if (!q->open())
        return;
    for (q->first(); !q->eof(); q->next()) {
        const int r = grsAKF_Faecher->rowCount();
        grsAKF_Faecher->insertRow(r);
        auto *item = new QTableWidgetItem(q->fieldByName(QStringLiteral("Fach"))->asString());
        // Subject key and IstASV are both kept in the item, because groups without a subject share
        // an empty key and only IstASV tells them apart. The detail query and
        // KompetenzenFachLoeschen read them back from here.
        item->setData(Qt::UserRole, q->fieldByName(QStringLiteral("Fach_ID"))->value());
        item->setData(Qt::UserRole + 1, q->fieldByName(QStringLiteral("IstASV"))->asInteger());
        grsAKF_Faecher->setItem(r, 0, item);
    }
    q->close();
    if (grsAKF_Faecher->rowCount() > 0)
        grsAKF_Faecher->selectRow(0);
    // Called directly as well, so that the detail table is also emptied when there is no subject
    // left to select.
    kompetenzDetailFuellen();
}

void TAktAbschnittFelder::kompetenzDetailFuellen()
{
    // Raised before the first change to the table and lowered at the single end of the method. A
    // return added in between would leave it set, and from then on no tick of the user would be
    // saved.
    m_fuelltDetail = true;
    grdAKF->setRowCount(0);
    db::Connection *c = verbindung();
    QTableWidgetItem *fach = grsAKF_Faecher->currentItem();
    const QVariant id = wert("ID");
    if (c && fach && !leer(id)) {
        const QVariant fachID = fach->data(Qt::UserRole);
        db::ResultSet rs;
        const QString spalten =
            QStringLiteral("select SAF.Floskel_ID, AF.FloskelText, SAF.Stufe1, SAF.Stufe2, "
                           "SAF.Stufe3, SAF.Stufe4, SAF.Stufe5 from SchuelerAnkreuzfloskeln "
                           "SAF, K_Ankreuzfloskeln AF where SAF.Abschnitt_ID=? and ");
        // Two kinds of group: one with a subject key, say 12, takes the phrases of that subject
        // with IstASV 0. A key that is empty or not above 0 selects the phrases without a subject,
        // split by the IstASV value held in the item.
        const bool ok =
            leer(fachID) || fachID.toLongLong() <= 0
                ? c->select(spalten +
                                QStringLiteral("AF.Fach_ID is null and AF.IstASV=? and AF.ID=SAF.Floskel_ID "
                                               "order by AF.Sortierung"),
                            rs, {id, fach->data(Qt::UserRole + 1).toInt()})
                : c->select(spalten +
                                QStringLiteral("AF.Fach_ID=? and AF.IstASV=0 and AF.ID=SAF.Floskel_ID order "
                                               "by AF.Sortierung"),
                            rs, {id, fachID});
        if (ok) {
            for (const QVariantList &z : rs.rows) {
                const int r = grdAKF->rowCount();
                grdAKF->insertRow(r);
                auto *text = new QTableWidgetItem(z.value(1).toString());
                // The tick handler reads the phrase's key from column 0 of the row, so it has to
                // be stored there.
                text->setData(Qt::UserRole, z.value(0));
                text->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                grdAKF->setItem(r, 0, text);
                for (int i = 1; i <= 5; ++i) {
                    auto *tick = new QTableWidgetItem;
                    tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                    // The result row holds the key, the text and then the five levels, so table
                    // column i reads position i + 1: column 3 takes z[4], which is Stufe3.
                    // Anything but "+" shows as not ticked.
                    tick->setCheckState(z.value(i + 1).toString() == QLatin1String("+") ? Qt::Checked
                                                                                        : Qt::Unchecked);
                    grdAKF->setItem(r, i, tick);
                }
            }
        }
    }
    m_fuelltDetail = false;
}

void TAktAbschnittFelder::KompetenzenHolen()
{
    db::Connection *c = verbindung();
    const QVariant id = wert("ID");
    if (!c || leer(id) || !AktSchueler || !Act_AnkrKomp_Holen->isEnabled())
        return;
    db::Query *s = AktSchueler->Datenquelle();
    // Counts as 0 when the pupil's data or the field are not there.
    const int ep = s && s->findField(QStringLiteral("EPJahre"))
                       ? s->fieldByName(QStringLiteral("EPJahre"))->asInteger()
                       : 0;
    // The rule gets the question as a callback, which keeps the dialog out of it. Any result other
    // than Yes or No, such as closing the box, counts as cancel, and without a level nothing is
    // fetched.
    const auto jahrgang = KompetenzJahrgangWaehlen(asdJahrgang(), ep, [] {
        switch (ui::MessageDialog(EPJahrFrageText(), ui::mtConfirmation, ui::mbYesNoCancel)) {
        case ui::mrYes:
            return TEPAntwort::Ja;
        case ui::mrNo:
            return TEPAntwort::Nein;
        default:
            return TEPAntwort::Abbrechen;
        }
    });
    if (!jahrgang)
        return;
    AktSchueler->AnkreuzfloskelnHolen(AktSchueler->ID, wert("Schuljahresabschnitts_ID").toLongLong(),
                                      *jahrgang);
    kompetenzListeFuellen();
    bool fach = false;
    // Only rows with a subject key above 0 count. If the list holds nothing but groups without a
    // subject, the message appears although the table is not empty.
    for (int r = 0; r < grsAKF_Faecher->rowCount(); ++r)
        fach = fach || grsAKF_Faecher->item(r, 0)->data(Qt::UserRole).toLongLong() > 0;
    if (!fach)
        ui::MessageDialog(KeineKompetenzenText(EigeneSchuleObj && EigeneSchuleObj->SF() == sfG),
                          ui::mtInformation, ui::mbOK);
}

void TAktAbschnittFelder::KompetenzenAlleLoeschen()
{
    db::Connection *c = verbindung();
    const QVariant id = wert("ID");
    // The action's enabled state is asked again here, since the command could be called without
    // its button.
    if (!c || leer(id) || !Act_AnkrKomp_AlleLoeschen->isEnabled())
        return;
    if (ui::MessageDialog(QStringLiteral("Alle Ankreuzkompetenzen löschen?"), ui::mtConfirmation,
                          ui::mbYesNo) != ui::mrYes)
        return;
    QString fehler;
    // Deletes by the term's ID directly in the database, so there is no cancel afterwards. On
    // failure the list is left as it was and the reason is shown.
    if (!AnkreuzKompetenzenAlleLoeschen(*c, id.toLongLong(), &fehler)) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return;
    }
    kompetenzListeFuellen();
}

void TAktAbschnittFelder::KompetenzenFachLoeschen()
{
    db::Connection *c = verbindung();
    const QVariant id = wert("ID");
    // The selected row supplies the name for the question as well as both keys for the deletion;
    // without a selection nothing happens.
    QTableWidgetItem *item = grsAKF_Faecher->currentItem();
    if (!c || leer(id) || !item || !Act_AnkrKomp_EinzelfachLoeschen->isEnabled())
        return;
    if (ui::MessageDialog(QStringLiteral("Ankreuzkompetenzen zu Fach \"%1\" löschen?").arg(item->text()),
                          ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    QString fehler;
    // IstASV goes along with the subject key, because an empty key alone would not say which of
    // the groups without a subject is meant.
    if (!AnkreuzKompetenzenFachLoeschen(*c, id.toLongLong(), item->data(Qt::UserRole),
                                        item->data(Qt::UserRole + 1).toInt(), &fehler)) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return;
    }
    // Rebuilds the subjects and, through them, the detail, so the deleted group and its phrases
    // leave both tables.
    kompetenzListeFuellen();
}

TESSIL_KARTEI_SEITE("tsAktHJ", 10, TAktAbschnittFelder);

} // namespace mainwindow

// The four detail pages of the teacher editor.

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/datasource.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "masterdata/dml.h"
#include "masterdata/lehrerbearbeiten.h"
#include "masterdata/lehrerbearbeitenfelder.h"
#include "signin/settings.h"
#include "ui/datagrid.h"

namespace {

// Creates a grid that belongs to parent and shows daten. Callers pass null for daten when m_dml is
// not set, so a page can still be built without its data module. The minimum height of 90 keeps
// some rows visible when several grids compete for the same space.
DataGrid *lbGrid(QWidget *parent, const QString &name, db::Dataset *daten)
{
    auto *g = new DataGrid(parent);
    g->setObjectName(name);
    g->setDataset(daten);
    g->setMinimumHeight(90);
    return g;
}

QGroupBox *lbGruppe(const QString &titel, QWidget *parent)
{
    auto *g = new QGroupBox(titel, parent);
    return g;
}

// Runs sql and turns each row into a pair of strings: column 0 is the value to store, column 1 the
// text to show. A null connection, a failed select and a result without rows all give an empty
// list, so the caller cannot tell them apart. The query must therefore name the key column first.
TFeldBinder::Werte lbAbfrage(db::Connection *c, const QString &sql)
{
    TFeldBinder::Werte w;
    db::ResultSet rs;
    // QList::value returns an empty QVariant for a missing column, so a short row yields an empty
    // string instead of an out-of-range access. std::as_const keeps the loop from detaching the
    // shared list.
    if (c && c->select(sql, rs))
        for (const QVariantList &row : std::as_const(rs.rows))
            w.append({row.value(0).toString(), row.value(1).toString()});
    return w;
}

} // namespace

// Builds the tab with personal, contact and Tessil data and the photo. Inputs are made by
// feldLehrer, which creates the widget for a named field; the layouts here only place them.
// feldLehrer and pcDetails are used without a check, so both must exist before this call. The tab
// is appended at the end, so the order in which the page functions run decides the order of the
// tabs.
void TFrm_LehrerBearbeiten::seiteBasisdaten()
{
    // Created without a parent because the tab widget takes ownership in addTab at the end. An
    // early return before that call would leave the page and its children without an owner.
    tsBasisdaten = new QWidget;
    tsBasisdaten->setObjectName(QStringLiteral("tsBasisdaten"));
    auto *seite = new QGridLayout(tsBasisdaten);
    TFeldBinder *f = feldLehrer;

    auto *indiv = lbGruppe(QStringLiteral("Individualdaten"), tsBasisdaten);
    indiv->setObjectName(QStringLiteral("gbIndividualdaten"));
    auto *fi = new QFormLayout(indiv);
    fi->addRow(QStringLiteral("Nachname*"), f->text(QStringLiteral("Nachname"), indiv));
    fi->addRow(QStringLiteral("Vorname*"), f->text(QStringLiteral("Vorname"), indiv));
    // In each pair the first string is the value kept in the field and the second is the text
    // shown. Changing a text is harmless to existing rows; changing a first string would leave
    // rows that hold the old value without a matching entry.
    fi->addRow(QStringLiteral("Geschlecht*"),
               f->auswahl(QStringLiteral("Geschlecht"),
                          {{QStringLiteral("3"), QStringLiteral("männlich")},
                           {QStringLiteral("4"), QStringLiteral("weiblich")},
                           {QStringLiteral("5"), QStringLiteral("divers")},
                           {QStringLiteral("6"), QStringLiteral("ohne Angabe")}},
                          indiv));
    // The empty first pair lets the user choose no salutation at all. The list for Geschlecht, a
    // field marked with an asterisk, has no such entry.
    fi->addRow(QStringLiteral("Anrede"), f->auswahl(QStringLiteral("Anrede"),
                                                    {{QString(), QString()},
                                                     {QStringLiteral("Frau"), QStringLiteral("Frau")},
                                                     {QStringLiteral("Herr"), QStringLiteral("Herr")}},
                                                    indiv));
    fi->addRow(QStringLiteral("Akademischer Grad"), f->text(QStringLiteral("Titel"), indiv));
    fi->addRow(QStringLiteral("Amtsbezeichnung"), f->text(QStringLiteral("Amtsbezeichnung"), indiv));
    fi->addRow(QStringLiteral("Geburtsdatum*"), f->text(QStringLiteral("Geburtsdatum"), indiv));
    // Without TessilSettings this falls back to false, and the country list then shows
    // bezeichnungSuche.
    const bool adjektiv = TessilSettings && TessilSettings->FStaatAdjektiv;
    // The setting only swaps the column that is displayed. The key column stays codeDEStatis in
    // both cases, so rows written under one setting remain readable under the other. Without
    // DM_REST the list gets no dataset.
    fi->addRow(
        QStringLiteral("Staatsangehörigkeit*"),
        f->liste(QStringLiteral("StaatKrz"), rest::DM_REST ? rest::DM_REST->mtblStaat : nullptr,
                 QStringLiteral("codeDEStatis"),
                 adjektiv ? QStringLiteral("staatsangehoerigkeit") : QStringLiteral("bezeichnungSuche"),
                 indiv, QString()));
    auto *strasse = new QHBoxLayout;
    strasse->addWidget(f->text(QStringLiteral("Strassenname"), indiv), 3);
    strasse->addWidget(f->text(QStringLiteral("HausNr"), indiv), 1);
    fi->addRow(QStringLiteral("Straße und Hausnummer"), strasse);
    db::Dataset *orte = DM1 ? DM1->qryOrt : nullptr;
    auto *ort = new QHBoxLayout;
    // Postcode and town are two views of one value: both boxes are bound to Ort_ID, read the same
    // dataset and use its ID as key, and differ just in the display column. Picking a town with ID
    // 7 in either box therefore means Ort_ID 7. Keep field, dataset and key the same in both
    // calls, or the boxes could describe different places.
    QComboBox *plz = f->liste(QStringLiteral("Ort_ID"), orte, QStringLiteral("ID"), QStringLiteral("PLZ"),
                              indiv, QString());
    plz->setObjectName(QStringLiteral("cboPLZ"));
    QComboBox *ortName = f->liste(QStringLiteral("Ort_ID"), orte, QStringLiteral("ID"),
                                  QStringLiteral("Bezeichnung"), indiv, QString());
    // Since both boxes carry the same field, the field name cannot tell them apart; the separate
    // object names do.
    ortName->setObjectName(QStringLiteral("cboOrt"));
    ort->addWidget(new QLabel(QStringLiteral("PLZ"), indiv));
    ort->addWidget(plz, 1);
    ort->addWidget(new QLabel(QStringLiteral("Ort"), indiv));
    ort->addWidget(ortName, 2);
    fi->addRow(QString(), ort);
    fi->addRow(QStringLiteral("Art"),
               f->auswahl(QStringLiteral("PersonTyp"),
                          {{QStringLiteral("LEHRKRAFT"), QStringLiteral("Lehrkraft")},
                           {QStringLiteral("SEKRETARIAT"), QStringLiteral("Sekretariat")},
                           {QStringLiteral("PERSONAL"), QStringLiteral("Personal")},
                           {QStringLiteral("EXTERN"), QStringLiteral("Extern")},
                           {QStringLiteral("SONSTIGE"), QStringLiteral("Sonstige")}},
                          indiv));
    // Spans rows 0 and 1 of column 0, so the tall personal box stands beside two boxes stacked in
    // column 1: contact data in row 0 and Tessil data in row 1.
    seite->addWidget(indiv, 0, 0, 2, 1);

    auto *kontakt = lbGruppe(QStringLiteral("Kontaktdaten"), tsBasisdaten);
    kontakt->setObjectName(QStringLiteral("gbKontaktdaten"));
    auto *fk = new QFormLayout(kontakt);
    // Field name first, label second. The field name also ends up in the kontaktFeld property, so
    // it has to be the exact name of the bound field and not a display text.
    const std::pair<const char *, const char *> kontakte[] = {{"Tel", "Tel. (Festnetz)"},
                                                              {"Handy", "Tel. (Mobil)"},
                                                              {"EMail", "E-Mail Privat"},
                                                              {"EMailDienstlich", "E-Mail dienstlich"}};
    for (const auto &[feld, titel] : kontakte) {
        QLineEdit *e = f->text(QString::fromLatin1(feld), kontakt);
        // A double-click opens the mail program or dials.
        e->setProperty("kontaktFeld", QString::fromLatin1(feld));
        // The form itself filters the events of these edits. Because the filter receives just the
        // object, the kontaktFeld property set above is what tells a phone field from a mail
        // field. A new contact row needs both the property and the filter.
        e->installEventFilter(this);
        fk->addRow(QString::fromUtf8(titel), e);
    }
    seite->addWidget(kontakt, 0, 1);

    auto *tessil = lbGruppe(QStringLiteral("Tessil-relevante Daten"), tsBasisdaten);
    tessil->setObjectName(QStringLiteral("gbTessil"));
    auto *ft = new QFormLayout(tessil);
    ft->addRow(QStringLiteral("Internes Kürzel*"), f->text(QStringLiteral("Kuerzel"), tessil));
    ft->addRow(QStringLiteral("LID-Kürzel*"), f->text(QStringLiteral("LIDKrz"), tessil));
    ft->addRow(QStringLiteral("Kann folgende Fächer unterrichten"),
               f->text(QStringLiteral("Faecher"), tessil));
    ft->addRow(f->check(QStringLiteral("Statistik"), QStringLiteral("relevant für Statistik"), tessil));
    ft->addRow(f->check(QStringLiteral("Sichtbar"), QStringLiteral("Sichtbar"), tessil));
    ft->addRow(f->check(QStringLiteral("FuerExport"), QStringLiteral("Bei Export berücksichtigen"), tessil));
    seite->addWidget(tessil, 1, 1);

    auto *foto = lbGruppe(QStringLiteral("Foto"), tsBasisdaten);
    foto->setObjectName(QStringLiteral("gbFoto"));
    auto *ff = new QHBoxLayout(foto);
    imgFoto = new QLabel(foto);
    imgFoto->setObjectName(QStringLiteral("imgFoto"));
    // The fixed size keeps the page from shifting when a photo is loaded, replaced or removed. An
    // image meant to fill the label needs a ratio of 3 to 4.
    imgFoto->setFixedSize(120, 160);
    imgFoto->setAlignment(Qt::AlignCenter);
    // Uses the same event filter as the contact edits, but sets no kontaktFeld property here; the
    // label is identified by the imgFoto member or its object name.
    imgFoto->installEventFilter(this);
    ff->addWidget(imgFoto);
    auto *fotoKnoepfe = new QVBoxLayout;
    btnFotoLaden = new QPushButton(QStringLiteral("Foto laden"), foto);
    btnFotoLaden->setObjectName(QStringLiteral("btnFotoLaden"));
    btnFotoLoeschen = new QPushButton(QStringLiteral("Foto löschen"), foto);
    btnFotoLoeschen->setObjectName(QStringLiteral("btnFotoLoeschen"));
    btnFotoBearbeiten = new QPushButton(QStringLiteral("Foto bearbeiten"), foto);
    btnFotoBearbeiten->setObjectName(QStringLiteral("btnFotoBearbeiten"));
    for (QPushButton *b : {btnFotoLaden, btnFotoLoeschen, btnFotoBearbeiten})
        fotoKnoepfe->addWidget(b);
    fotoKnoepfe->addStretch(1);
    ff->addLayout(fotoKnoepfe);
    ff->addStretch(1);
    // Sits below both columns by spanning them. The stretch on the empty row 3 then takes the
    // spare height, so the boxes stay at the top when the window grows.
    seite->addWidget(foto, 2, 0, 1, 2);
    seite->setRowStretch(3, 1);
    connect(btnFotoLaden, &QPushButton::clicked, this, &TFrm_LehrerBearbeiten::btnFotoLadenClick);
    connect(btnFotoLoeschen, &QPushButton::clicked, this, &TFrm_LehrerBearbeiten::btnFotoLoeschenClick);
    connect(btnFotoBearbeiten, &QPushButton::clicked, this, &TFrm_LehrerBearbeiten::btnFotoBearbeitenClick);
    pcDetails->addTab(tsBasisdaten, QStringLiteral("Basisdaten"));
}

// Builds the tab with school-related data: a header with name and navigator, a block of single
// fields bound through feldLehrer, and three grids for qualifications. It needs feldLehrer and
// pcDetails to exist, while a missing m_dml is tolerated and passed on as null datasets.
void TFrm_LehrerBearbeiten::seiteSchulbezogen()
{
    tsSchulbezogen = new QWidget;
    tsSchulbezogen->setObjectName(QStringLiteral("tsSchulbezogen"));
    auto *seite = new QVBoxLayout(tsSchulbezogen);
    TFeldBinder *f = feldLehrer;
    auto *kopf = new QHBoxLayout;
    lblLehrerName = new QLabel(tsSchulbezogen);
    lblLehrerName->setObjectName(QStringLiteral("lblLehrerName"));
    QFont fett = lblLehrerName->font();
    fett.setBold(true);
    // Scales the inherited size instead of setting a fixed one, so the heading follows the
    // application font: 10 pt becomes 12 pt.
    fett.setPointSizeF(fett.pointSizeF() * 1.2);
    lblLehrerName->setFont(fett);
    kopf->addWidget(lblLehrerName, 1);
    navLehrer = navigator(m_logik.lehrer(), QStringLiteral("navLehrer"));
    kopf->addWidget(navLehrer);
    seite->addLayout(kopf);

    auto *allg = lbGruppe(QStringLiteral("Allgemeine Daten"), tsSchulbezogen);
    allg->setObjectName(QStringLiteral("gbAllgemein"));
    // Four columns hold two label and field pairs side by side: labels in 0 and 2, inputs in 1 and
    // 3. The stretch set further down goes to columns 1 and 3, so extra width reaches the inputs
    // and not the labels.
    auto *fa = new QGridLayout(allg);
    // The identity number is kept in two fields, IdentNr1 and SerNr, shown next to each other
    // under one label with widths of 2 to 1.
    auto *ident = new QHBoxLayout;
    ident->addWidget(f->text(QStringLiteral("IdentNr1"), allg), 2);
    ident->addWidget(f->text(QStringLiteral("SerNr"), allg), 1);
    fa->addWidget(new QLabel(QStringLiteral("Ident-Nr.*"), allg), 0, 0);
    fa->addLayout(ident, 0, 1);
    fa->addWidget(new QLabel(QStringLiteral("PA-Nr."), allg), 1, 0);
    fa->addWidget(f->text(QStringLiteral("PANr"), allg), 1, 1);
    fa->addWidget(new QLabel(QStringLiteral("LBV-Personalnr.*"), allg), 2, 0);
    fa->addWidget(f->text(QStringLiteral("LBVNr"), allg), 2, 1);
    auto *lblV = new QLabel(QStringLiteral("Vergütungsschlüssel*"), allg);
    QLineEdit *vs = f->text(QStringLiteral("VSchluessel"), allg);
    vs->setToolTip(QStringLiteral("LBV-Schlüssel der Mehrarbeitungsstundensätze im Schuldienst"));
    lblV->setToolTip(vs->toolTip());
    fa->addWidget(lblV, 3, 0);
    fa->addWidget(vs, 3, 1);
    // Finds a catalogue by the name of its data source. The result is null when m_dml is missing
    // or dataSource returns nothing for the name, so a misspelt name raises no error here and just
    // hands a null dataset to the list.
    const auto katalog = [this](const char *quelle) -> db::Dataset * {
        db::DataSource *s = m_dml ? m_dml->dataSource(QString::fromLatin1(quelle)) : nullptr;
        return s ? s->dataset() : nullptr;
    };
    fa->addWidget(new QLabel(QStringLiteral("Zugangsdatum"), allg), 0, 2);
    fa->addWidget(f->text(QStringLiteral("DatumZugang"), allg), 0, 3);
    fa->addWidget(new QLabel(QStringLiteral("Zugangsgrund"), allg), 1, 2);
    // The row keeps the kuerzel of the reason while the user sees its text, so rewording a
    // catalogue entry does not touch teacher rows. The leaving reason below works the same way.
    fa->addWidget(f->liste(QStringLiteral("GrundZugang"), katalog("dsZugangsgrund"),
                           QStringLiteral("kuerzel"), QStringLiteral("text"), allg, QString()),
                  1, 3);
    fa->addWidget(new QLabel(QStringLiteral("Abgangsdatum"), allg), 2, 2);
    fa->addWidget(f->text(QStringLiteral("DatumAbgang"), allg), 2, 3);
    fa->addWidget(new QLabel(QStringLiteral("Abgangsgrund"), allg), 3, 2);
    fa->addWidget(f->liste(QStringLiteral("GrundAbgang"), katalog("dsAbGangsgrund"),
                           QStringLiteral("kuerzel"), QStringLiteral("text"), allg, QString()),
                  3, 3);
    fa->setColumnStretch(1, 1);
    fa->setColumnStretch(3, 1);
    seite->addWidget(allg);
    seite->addWidget(new QLabel(QStringLiteral("Die folgenden Daten können nur mit dem Recht \"Lehrerdaten: "
                                               "Detaildaten ändern\" modifiziert werden"),
                                tsSchulbezogen));

    auto *grids = new QHBoxLayout;
    // Builds one box with a navigator above a grid, both on the same dataset so that they work on
    // the same current row. grid and nav are references to pointers, so the call fills the form's
    // own members. The object names come from name: "Lehrbef" gives gbLehrbef, navLehrbef and
    // grdLehrbef. Renaming it changes all three.
    const auto qualifikation = [&](const QString &titel, const QString &name, db::Dataset *daten,
                                   DataGrid *&grid, QToolBar *&nav) {
        auto *box = lbGruppe(titel, tsSchulbezogen);
        box->setObjectName(QStringLiteral("gb") + name);
        auto *l = new QVBoxLayout(box);
        nav = navigator(daten, QStringLiteral("nav") + name);
        l->addWidget(nav);
        grid = lbGrid(box, QStringLiteral("grd") + name, daten);
        l->addWidget(grid, 1);
        grids->addWidget(box, 1);
    };
    qualifikation(QStringLiteral("Lehrämter"), QStringLiteral("Lehraemter"),
                  m_dml ? m_dml->qryLehrerLehramt : nullptr, grdLehraemter, navLehraemter);
    qualifikation(QStringLiteral("Lehrbefähigungen"), QStringLiteral("Lehrbef"),
                  m_dml ? m_dml->qryLehrerLehramtLehrbef : nullptr, grdLehrbef, navLehrbef);
    qualifikation(QStringLiteral("Fachrichtungen"), QStringLiteral("Fachr"),
                  m_dml ? m_dml->qryLehrerLehramtFachr : nullptr, grdFachr, navFachr);
    seite->addLayout(grids, 1);
    pcDetails->addTab(tsSchulbezogen, QStringLiteral("Schulbezogene Daten"));
}

// Builds the tab for values that belong to one term. Its single fields are bound through
// feldAbschnitt, not feldLehrer, so a field added here must exist in the term row. The upper half
// pairs the inputs with a summary of the hours, and the lower half holds tabs with the entries for
// extra hours, reductions, other duties and functions.
void TFrm_LehrerBearbeiten::seiteZeitabhaengig()
{
    tsZeitabhaengig = new QWidget;
    tsZeitabhaengig->setObjectName(QStringLiteral("tsZeitabhaengig"));
    auto *seite = new QVBoxLayout(tsZeitabhaengig);
    TFeldBinder *f = feldAbschnitt;
    auto *hinweis =
        new QLabel(QStringLiteral("Wichtig: Alle folgenden Angaben sind in 45-Min. Einheiten zu machen"),
                   tsZeitabhaengig);
    QFont fett = hinweis->font();
    fett.setBold(true);
    hinweis->setFont(fett);
    seite->addWidget(hinweis);

    auto *oben = new QHBoxLayout;
    auto *abschnitt = new QGroupBox(tsZeitabhaengig);
    abschnitt->setObjectName(QStringLiteral("gbAbschnitt"));
    auto *fa = new QGridLayout(abschnitt);
    navAbschnitt = navigator(m_dml ? m_dml->qryAbschnitte : nullptr, QStringLiteral("navAbschnitt"), false);
    fa->addWidget(navAbschnitt, 0, 0, 1, 3);
    lblSchuljahr = new QLabel(abschnitt);
    lblSchuljahr->setObjectName(QStringLiteral("lblSchuljahr"));
    // Reuses the bold font made for the notice above, so a change to that font also alters the
    // school year label.
    lblSchuljahr->setFont(fett);
    fa->addWidget(new QLabel(QStringLiteral("Schuljahr"), abschnitt), 1, 0);
    fa->addWidget(lblSchuljahr, 1, 1, 1, 2);
    fa->addWidget(new QLabel(QStringLiteral("Pflichtstd.-Soll (in 45-Min. Einheiten)*"), abschnitt), 2, 0);
    // The same field appears again in the summary as its first line. This is the place to edit it;
    // the copy there is for display.
    fa->addWidget(f->text(QStringLiteral("PflichtstdSoll"), abschnitt), 2, 1, 1, 2);
    const auto katalog = [this](const char *quelle) -> db::Dataset * {
        db::DataSource *s = m_dml ? m_dml->dataSource(QString::fromLatin1(quelle)) : nullptr;
        return s ? s->dataset() : nullptr;
    };
    fa->addWidget(new QLabel(QStringLiteral("Rechtsverhältnis*"), abschnitt), 3, 0);
    fa->addWidget(f->liste(QStringLiteral("Rechtsverhaeltnis"), katalog("dsRechtsverhKat"),
                           QStringLiteral("schluessel"), QStringLiteral("text"), abschnitt, QString()),
                  3, 1, 1, 2);
    fa->addWidget(new QLabel(QStringLiteral("Beschäftigungsart*"), abschnitt), 4, 0);
    fa->addWidget(f->liste(QStringLiteral("Beschaeftigungsart"), katalog("dsBeschaeftigungsartKat"),
                           QStringLiteral("kuerzel"), QStringLiteral("text"), abschnitt, QString()),
                  4, 1, 1, 2);
    fa->addWidget(new QLabel(QStringLiteral("Einsatzstatus*"), abschnitt), 5, 0);
    fa->addWidget(f->liste(QStringLiteral("Einsatzstatus"), katalog("dsEinsatzstatusKat"),
                           QStringLiteral("kuerzel"), QStringLiteral("text"), abschnitt, QString()),
                  5, 1, 1, 2);
    // Schools with an abbreviation; no entry means the own school.
    db::Connection *c = m_dml ? m_dml->connection() : nullptr;
    // Collects the choices for the home school as pairs of school number and shown text. With an
    // own school 100001 named "Schule A" and a listed school 100002 abbreviated "SB", the list
    // becomes ("", "Schule A"), ("100001", "Schule A"), ("100002", "SB"). The first two look alike
    // on screen but store different values.
    TFeldBinder::Werte schulen;
    // The own school's number (what "Eigene Schule" stores) reads as the own school as well.
    const TFeldBinder::Werte eigene =
        lbAbfrage(c, QStringLiteral("select SchulNr, Bezeichnung1 from EigeneSchule"));
    // This entry is added even if EigeneSchule yields nothing; its text is then empty, but a row
    // without a school number still finds a match. Just the first row of EigeneSchule is used.
    schulen.append({QString(), eigene.isEmpty() ? QString() : eigene.first().second});
    // An own school without a number is skipped, since its pair would repeat the empty key added
    // just before.
    if (!eigene.isEmpty() && !eigene.first().first.isEmpty())
        schulen.append(eigene.first());
    // The abbreviation is the text shown in the list, so schools without one are left out rather
    // than appearing as blank lines. That is the condition the hint below the box explains to the
    // user.
    schulen +=
        lbAbfrage(c, QStringLiteral("select SchulNr, Kuerzel from K_Schule where Kuerzel is not null and "
                                    "Kuerzel<>'' order by Kuerzel"));
    fa->addWidget(new QLabel(QStringLiteral("Stammschule*"), abschnitt), 6, 0);
    fa->addWidget(f->auswahl(QStringLiteral("StammschulNr"), schulen, abschnitt), 6, 1);
    btnEigeneSchule = new QPushButton(QStringLiteral("Eigene Schule"), abschnitt);
    btnEigeneSchule->setObjectName(QStringLiteral("btnEigeneSchule"));
    fa->addWidget(btnEigeneSchule, 6, 2);
    auto *stammHinweis =
        new QLabel(QStringLiteral("Hinweis: Der Schule muss ein Kürzel zugeordnet sein "
                                  "(\"Kataloge>>Schulen in Kelv\"), damit sie hier erscheint!"),
                   abschnitt);
    stammHinweis->setWordWrap(true);
    fa->addWidget(stammHinweis, 7, 0, 1, 3);
    fa->setColumnStretch(1, 1);
    oben->addWidget(abschnitt, 3);

    // The read-only summary of the term row.
    auto *summe = lbGruppe(QStringLiteral("Stunden-Zusammenfassung"), tsZeitabhaengig);
    summe->setObjectName(QStringLiteral("gbSumme"));
    auto *fs = new QGridLayout(summe);
    // Sign, label and field of each line, in the order of the calculation. Planned 25 plus 1
    // extra, minus 2 reduction, minus 20 teaching, minus 1 other duties leaves 3. The signs are
    // plain labels: nothing is added up here, and RestStd is read from the row like the other
    // values. Swapping a sign or a line changes what the user reads, not the result.
    const std::tuple<const char *, const char *, const char *> zeilen[] = {
        {"", "Pflichtstd.-Soll", "PflichtstdSoll"},
        {"+", "Mehrleistung", "MehrleistungStd"},
        {"−", "Minderleistung", "EntlastungStd"},
        {"−", "Unterricht", "UnterrichtsStd"},
        {"−", "nichtunterr. Tätigkeit", "AnrechnungStd"},
        {"=", "Reststunden (alle Angaben in 45-Min. Einheiten)", "RestStd"}};
    int r = 0;
    for (const auto &[zeichen, titel, feld] : zeilen) {
        // The minus sign is not an ASCII character, so signs and labels must go through fromUtf8.
        // The field names are plain ASCII, for which fromLatin1 is enough.
        fs->addWidget(new QLabel(QString::fromUtf8(zeichen), summe), r, 0);
        auto *l = new QLabel(QString::fromUtf8(titel), summe);
        l->setWordWrap(true);
        fs->addWidget(l, r, 1);
        QLineEdit *e = f->text(QString::fromLatin1(feld), summe);
        // The prefix gives the summary edits names of their own, for example
        // edtSummePflichtstdSoll, which sets this display copy apart from the editable
        // PflichtstdSoll input on the same page.
        e->setObjectName(QStringLiteral("edtSumme") + QString::fromLatin1(feld));
        f->nurAnzeige(e);
        e->setMinimumWidth(64);
        e->setMaximumWidth(90);
        e->setAlignment(Qt::AlignRight);
        fs->addWidget(e, r, 2);
        ++r;
    }
    auto *knoepfe = new QHBoxLayout;
    btnNeuBerechnen = new QPushButton(QStringLiteral("Neu berechnen"), summe);
    btnNeuBerechnen->setObjectName(QStringLiteral("btnNeuBerechnen"));
    btnUnterrichtZeigen = new QPushButton(QStringLiteral("Unterricht zeigen"), summe);
    btnUnterrichtZeigen->setObjectName(QStringLiteral("btnUnterrichtZeigen"));
    knoepfe->addWidget(btnNeuBerechnen);
    knoepfe->addWidget(btnUnterrichtZeigen);
    // After the loop r equals the number of summary lines, here 6, so the buttons land in the row
    // below the last one. A line added to the table moves them down by itself.
    fs->addLayout(knoepfe, r, 0, 1, 3);
    oben->addWidget(summe, 2);
    seite->addLayout(oben);

    pcStunden = new QTabWidget(tsZeitabhaengig);
    pcStunden->setObjectName(QStringLiteral("pcStunden"));
    // Adds one tab with a navigator above a grid on the same dataset and stores both in the
    // members passed by reference. The name supplies the object names, so "Anrechnung" gives
    // tsAnrechnung, navAnrechnung and grdAnrechnung. It returns the tab's layout so that a caller
    // can place more widgets below the grid.
    const auto stundenSeite = [&](const QString &titel, const QString &name, db::Dataset *daten,
                                  DataGrid *&grid, QToolBar *&nav) {
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("ts") + name);
        auto *l = new QVBoxLayout(w);
        nav = navigator(daten, QStringLiteral("nav") + name);
        l->addWidget(nav);
        grid = lbGrid(w, QStringLiteral("grd") + name, daten);
        l->addWidget(grid, 1);
        pcStunden->addTab(w, titel);
        return l;
    };
    stundenSeite(QStringLiteral("Mehrleistung"), QStringLiteral("Mehrleistung"),
                 m_dml ? m_dml->qryLehrerMehrleistung : nullptr, grdMehrleistung, navMehrleistung);
    stundenSeite(QStringLiteral("Minderleistung"), QStringLiteral("Minderleistung"),
                 m_dml ? m_dml->qryLehrerEntlastung : nullptr, grdMinderleistung, navMinderleistung);
    stundenSeite(QStringLiteral("Nichtunterrichtliche Tätigkeit"), QStringLiteral("Anrechnung"),
                 m_dml ? m_dml->qryLehrerAnrechnung : nullptr, grdAnrechnung, navAnrechnung);
    // The one call that keeps the returned layout, because this tab also gets a button for its
    // catalogue.
    QVBoxLayout *fl =
        stundenSeite(QStringLiteral("Schulinterne Funktionen"), QStringLiteral("Funktionen"),
                     m_dml ? m_dml->qryLehrerFunktionen : nullptr, grdFunktionen, navFunktionen);
    btnFunktionenKatalog = new QPushButton(QStringLiteral("Katalog der schulinternen Funktionen bearbeiten"));
    btnFunktionenKatalog->setObjectName(QStringLiteral("btnFunktionenKatalog"));
    // The button was made without a parent and gets the tab page as parent through this layout.
    // Left alignment keeps it at its natural width instead of stretching it across the page.
    fl->addWidget(btnFunktionenKatalog, 0, Qt::AlignLeft);
    seite->addWidget(pcStunden, 1);
    seite->addWidget(new QLabel(
        QStringLiteral(
            "Wichtig: Änderungen bei den Wochenstunden der Schüler-Leistungsdaten werden nicht "
            "automatisch bei den hier gezeigten Unterrichtsdaten der Lehrkraft aktualisiert. Hierzu muss "
            "der Schalter \"Neu berechnen\" (oder der Schalter \"Stunden-Zusammenfassung\" auf der "
            "Übersichtsseite aktiviert werden)."),
        tsZeitabhaengig));
    // Fetches the label just added as the last item of the layout to switch on word wrap. The cast
    // is unchecked, so this must directly follow the addWidget call; another widget, layout or
    // stretch added in between would be taken for the label.
    static_cast<QLabel *>(seite->itemAt(seite->count() - 1)->widget())->setWordWrap(true);

    connect(btnEigeneSchule, &QPushButton::clicked, this, &TFrm_LehrerBearbeiten::btnEigeneSchuleClick);
    connect(btnNeuBerechnen, &QPushButton::clicked, this, &TFrm_LehrerBearbeiten::btnNeuBerechnenClick);
    connect(btnUnterrichtZeigen, &QPushButton::clicked, this,
            &TFrm_LehrerBearbeiten::btnUnterrichtZeigenClick);
    connect(btnFunktionenKatalog, &QPushButton::clicked, this,
            &TFrm_LehrerBearbeiten::btnFunktionenKatalogClick);
    pcDetails->addTab(tsZeitabhaengig, QStringLiteral("Zeitabhängige Daten"));
}

// Builds the consent tab from two grids, one for data protection and one for learning platforms.
// It uses no field binder: values are shown and edited in the grids on the datasets of m_dml,
// which are null if m_dml is missing.
void TFrm_LehrerBearbeiten::seiteEinwilligungen()
{
    tsEinwilligungen = new QWidget;
    tsEinwilligungen->setObjectName(QStringLiteral("tsEinwilligungen"));
    auto *seite = new QVBoxLayout(tsEinwilligungen);
    auto *dsgvo = lbGruppe(QStringLiteral("Datenschutzgrundverordnung (DSVGO)"), tsEinwilligungen);
    dsgvo->setObjectName(QStringLiteral("gbDSGVO"));
    auto *ld = new QVBoxLayout(dsgvo);
    grdDatenschutz =
        lbGrid(dsgvo, QStringLiteral("grdDatenschutz"), m_dml ? m_dml->qryLehrerDatenschutzDaten : nullptr);
    // Existing rows can be changed, but the grid offers neither inserting nor deleting. In line
    // with that, this grid has no navigator, unlike the one for the learning platforms below.
    grdDatenschutz->setAllowedOperations(DataGrid::AllowUpdate);
    // Shows these columns as check boxes, with "1" standing for ticked and "0" for not ticked. The
    // names must match the dataset's columns.
    for (const char *f : {"Abgefragt", "Status"})
        grdDatenschutz->setCheckBoxColumn(QString::fromLatin1(f), {QStringLiteral("1"), QStringLiteral("0")});
    ld->addWidget(grdDatenschutz);
    seite->addWidget(dsgvo, 1);

    auto *lern = lbGruppe(QStringLiteral("Lernplattformen"), tsEinwilligungen);
    lern->setObjectName(QStringLiteral("gbLernplattformen"));
    auto *ll = new QVBoxLayout(lern);
    // The navigator and the grid below get the same dataset, so moving or editing through one
    // concerns the row shown in the other. Change both calls together if the dataset is ever
    // replaced.
    navLernplattform =
        navigator(m_dml ? m_dml->qryLehrerLernplattformDaten : nullptr, QStringLiteral("navLernplattform"));
    ll->addWidget(navLernplattform);
    grdLernplattform = lbGrid(lern, QStringLiteral("grdLernplattform"),
                              m_dml ? m_dml->qryLehrerLernplattformDaten : nullptr);
    for (const char *f : {"EinwilligungAbgefragt", "EinwilligungNutzung", "EinwilligungVideokonferenz",
                          "EinwilligungAudiokonferenz"})
        grdLernplattform->setCheckBoxColumn(QString::fromLatin1(f),
                                            {QStringLiteral("1"), QStringLiteral("0")});
    ll->addWidget(grdLernplattform, 1);
    // Both boxes are added with stretch 1 and so share the height of the page evenly.
    seite->addWidget(lern, 1);
    pcDetails->addTab(tsEinwilligungen, QStringLiteral("Einwilligungen"));
}

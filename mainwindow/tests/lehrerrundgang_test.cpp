// The grade page of the student card as each demo account reaches it after signing in over HTTPS:
// what the class teacher, the subject teacher and the administrator may change in the grade grid,
// the class's grade lock, and a grade, a guardian's street and a term field that come back in the
// next session.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <memory>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/datasetmodel.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/card/aktabschnittfelder.h"
#include "mainwindow/card/erzieherseite.h"
#include "mainwindow/card/notengitter.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "selection/detaildialoge.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "ui/datagrid.h"

using namespace sessiontest;

namespace {

template <class T> T *seitenInhalt(mainwindow::TSchuelerKartei *k, const char *seite)
{
    for (mainwindow::TKarteiSeitenInhalt *i : k->Inhalte(QString::fromLatin1(seite)))
        if (auto *t = qobject_cast<T *>(i))
            return t;
    return nullptr;
}

// The card of one student on the current-term page with its grade grid.
struct NotenKarte
{
    mainwindow::TSchuelerKartei *kartei = nullptr;
    mainwindow::TNotenGitterSeite *noten = nullptr;

    bool oeffnen(Tfrm_Hauptformular &fenster, qint64 schueler)
    {
        kartei = fenster.Kartei();
        noten = kartei ? seitenInhalt<mainwindow::TNotenGitterSeite>(kartei, "tsLD_Faecher") : nullptr;
        if (!noten || !DM1->qrySchueler->locate(QStringLiteral("ID"), schueler))
            return false;
        kartei->Kartei->setCurrentWidget(kartei->Seite(QStringLiteral("tsAktHJ")));
        QApplication::processEvents();
        return DM2->qrySchuelerLernabschnitte->isActive() && DM2->qrySchuelerLeistungen->isActive();
    }
    // The term row of the shown student; false when there is none.
    bool abschnitt(int sja)
    {
        return DM2->qrySchuelerLernabschnitte->locate(QStringLiteral("Schuljahresabschnitts_ID"), sja);
    }
    // The grid row of the grade row, made current as by a click; -1 when not shown.
    int zeile(qint64 leistung)
    {
        db::DatasetModel *m = noten->grdAktHj->datasetModel();
        const int cId = m->columnForField(QStringLiteral("ID"));
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, cId).data(Qt::EditRole).toLongLong() == leistung) {
                noten->grdAktHj->setCurrentIndex(m->index(r, m->columnForField(QStringLiteral("NotenKrz"))));
                QApplication::processEvents();
                return r;
            }
        return -1;
    }
    bool editierbar(int r, const char *feld)
    {
        db::DatasetModel *m = noten->grdAktHj->datasetModel();
        const int c = m->columnForField(QString::fromLatin1(feld));
        return c >= 0 && (m->flags(m->index(r, c)) & Qt::ItemIsEditable);
    }
    // "Note, Fach, Kursart" as the user finds the cells: 1 editable, 0 not.
    QString sicht(qint64 leistung)
    {
        const int r = zeile(leistung);
        if (r < 0)
            return QStringLiteral("fehlt");
        QString s;
        for (const char *f : {"NotenKrz", "FachKrz", "KursartLookup"})
            s += editierbar(r, f) ? u'1' : u'0';
        return s;
    }
    // Types a grade into the row's cell; true when the grid took it.
    bool noteEingeben(qint64 leistung, const QString &note)
    {
        const int r = zeile(leistung);
        db::DatasetModel *m = noten->grdAktHj->datasetModel();
        return r >= 0 &&
               m->setData(m->index(r, m->columnForField(QStringLiteral("NotenKrz"))), note, Qt::EditRole);
    }
};

QString andereNote(const QString &note)
{
    return note == QLatin1String("2") ? QStringLiteral("3") : QStringLiteral("2");
}

class LehrerRundgang : public ::testing::Test
{
protected:
    // The demo school with the account signed in; false skips or fails.
    bool aufbauen(const char *login, bool admin)
    {
        demo.login = QString::fromLatin1(login);
        demo.istAdmin = admin;
        QString error;
        bool skipped = false;
        ovrak::DemoOptions options;
        options.students = 120;
        if (!demo.aufbauen(options, &error, &skipped)) {
            ohneMariaDb = skipped;
            if (!skipped)
                ADD_FAILURE() << error.toStdString();
            return false;
        }
        if (!demo.oeffnen(c, &error)) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        sja = c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
        lehrer = c.scalar(QStringLiteral("select B.Lehrer_ID from Benutzer B join Credentials C on "
                                         "C.ID=B.CredentialID where C.Benutzername=?"),
                          {demo.login})
                     .toLongLong();
        return sja > 0;
    }
    bool anmelden()
    {
        anmeldung = std::make_unique<DemoAnmeldung>(demo, QSize(1280, 860));
        if (anmeldung->starten())
            return true;
        ADD_FAILURE() << anmeldung->meldungen.join(u'|').toStdString();
        return false;
    }
    QVariant wert(const QString &sql, const QVariantList &werte = {}) { return c.scalar(sql, werte); }
    // A grade row of the current term: its ID and its student, by a condition on L (grade), A
    // (section), K (class) and S (student); active students of unlocked classes only.
    std::pair<qint64, qint64> leistung(const QString &bedingung, const QVariantList &werte)
    {
        db::ResultSet rs;
        QVariantList alle{sja};
        alle += werte;
        c.select(QStringLiteral("select L.ID, A.Schueler_ID from SchuelerLeistungsdaten L join "
                                "SchuelerLernabschnittsdaten A on A.ID=L.Abschnitt_ID join Klassen K on "
                                "K.ID=A.Klassen_ID join Schueler S on S.ID=A.Schueler_ID where "
                                "A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and S.Status=2 and "
                                "S.Geloescht='-' and (K.NotenGesperrt is null or K.NotenGesperrt<>'+') and "
                                "(L.Hochrechnung is null or L.Hochrechnung>=0) and ") +
                     bedingung + QStringLiteral(" order by A.Schueler_ID, L.ID"),
                 rs, alle);
        if (rs.rows.isEmpty())
            return {0, 0};
        return {rs.rows.first().value(0).toLongLong(), rs.rows.first().value(1).toLongLong()};
    }
    QString note(qint64 id)
    {
        return wert(QStringLiteral("select NotenKrz from SchuelerLeistungsdaten where ID=?"), {id})
            .toString();
    }
    // The class of the grade row locked, then the student shown again.
    void sperren(NotenKarte &k, qint64 schueler, qint64 leistungId)
    {
        ASSERT_TRUE(c.execute(QStringLiteral("update Klassen set NotenGesperrt='+' where ID=(select "
                                             "A.Klassen_ID from SchuelerLernabschnittsdaten A join "
                                             "SchuelerLeistungsdaten L on L.Abschnitt_ID=A.ID where L.ID=?)"),
                              {leistungId}));
        ASSERT_TRUE(DM1->qrySchueler->first());
        if (DM1->qrySchueler->fieldByName(QStringLiteral("ID"))->asLargeInt() == schueler)
            DM1->qrySchueler->next();
        QApplication::processEvents();
        ASSERT_TRUE(k.oeffnen(anmeldung->fenster(), schueler));
        ASSERT_TRUE(k.abschnitt(sja));
    }

    // Under the class's lock the row shows nothing to edit and a typed grade is not stored.
    void gesperrtUnveraendert(NotenKarte &k, qint64 schueler, qint64 leistungId)
    {
        const QString vorher = note(leistungId);
        sperren(k, schueler, leistungId);
        EXPECT_EQ(k.sicht(leistungId), QStringLiteral("000"));
        EXPECT_FALSE(k.noteEingeben(leistungId, andereNote(vorher)));
        AktSchueler->ZustandPruefen();
        EXPECT_EQ(note(leistungId), vorher);
    }

    DemoSitzung demo;
    db::Connection c;
    std::unique_ptr<DemoAnmeldung> anmeldung;
    int sja = 0;
    qint64 lehrer = 0;
    bool ohneMariaDb = false;
};

#define RUNDGANG_AUFBAUEN(login, admin)                                                                      \
    if (!aufbauen(login, admin)) {                                                                           \
        if (ohneMariaDb)                                                                                     \
            GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";                             \
        return;                                                                                              \
    }

// Right 22 and the lead of one class: grades and structure of the own class in the current term;
// not an earlier term, not another class, not under the class's lock.
TEST_F(LehrerRundgang, KlassenlehrerAendertDieEigeneKlasseImAktuellenAbschnitt)
{
    RUNDGANG_AUFBAUEN("Klassenlehrer", false)
    ASSERT_GT(lehrer, 0);
    const QString eigene = QStringLiteral("K.ID in (select Klassen_ID from KlassenLehrer where Lehrer_ID=?)");
    const auto [eigen, schueler] =
        leistung(eigene + QStringLiteral(" and exists (select 1 from SchuelerLernabschnittsdaten B where "
                                         "B.Schueler_ID=A.Schueler_ID and B.Schuljahresabschnitts_ID<>A."
                                         "Schuljahresabschnitts_ID and exists (select 1 from "
                                         "SchuelerLeistungsdaten X where X.Abschnitt_ID=B.ID))"),
                 {lehrer});
    const auto [fremd, fremderSchueler] = leistung(QStringLiteral("not ") + eigene, {lehrer});
    ASSERT_GT(eigen, 0) << "no student of the own class with an earlier term";
    ASSERT_GT(fremd, 0);
    ASSERT_TRUE(anmelden());
    NotenKarte k;

    ASSERT_TRUE(k.oeffnen(anmeldung->fenster(), schueler));
    ASSERT_TRUE(k.abschnitt(sja));
    EXPECT_EQ(k.sicht(eigen), QStringLiteral("111"));
    const QString neu = andereNote(note(eigen));
    EXPECT_TRUE(k.noteEingeben(eigen, neu));
    EXPECT_TRUE(AktSchueler->ZustandPruefen()) << anmeldung->meldungen.join(u'|').toStdString();
    EXPECT_EQ(note(eigen), neu);

    // an earlier term of the same student: nothing
    db::Query *la = DM2->qrySchuelerLernabschnitte;
    bool frueher = false;
    for (bool ok = la->first(); ok && !la->eof() && !frueher; ok = la->next())
        frueher = la->fieldByName(QStringLiteral("Schuljahresabschnitts_ID"))->asInteger() != sja &&
                  la->fieldByName(QStringLiteral("WechselNr"))->asInteger() == 0;
    ASSERT_TRUE(frueher);
    QApplication::processEvents();
    ASSERT_GT(DM2->qrySchuelerLeistungen->recordCount(), 0);
    const qint64 alt = DM2->qrySchuelerLeistungen->fieldByName(QStringLiteral("ID"))->asLargeInt();
    const QString altNote = note(alt);
    EXPECT_EQ(k.sicht(alt), QStringLiteral("000"));
    EXPECT_FALSE(k.noteEingeben(alt, andereNote(altNote)));
    AktSchueler->ZustandPruefen();
    EXPECT_EQ(note(alt), altNote);

    // another class: nothing
    ASSERT_TRUE(k.oeffnen(anmeldung->fenster(), fremderSchueler));
    ASSERT_TRUE(k.abschnitt(sja));
    EXPECT_EQ(k.sicht(fremd), QStringLiteral("000"));

    // the own class locked: nothing either
    gesperrtUnveraendert(k, schueler, eigen);
}

// Without 22 and 23 and without a class: the grade of the own rows only, neither subject nor
// course kind, no other row, nothing under the lock.
TEST_F(LehrerRundgang, FachlehrerAendertNurDieNoteDerEigenenZeilen)
{
    RUNDGANG_AUFBAUEN("Fachlehrer", false)
    ASSERT_GT(lehrer, 0);
    const auto [eigen, schueler] =
        leistung(QStringLiteral("L.Fachlehrer_ID=? and exists (select 1 from SchuelerLeistungsdaten X where "
                                "X.Abschnitt_ID=A.ID and (X.Fachlehrer_ID is null or X.Fachlehrer_ID<>?))"),
                 {lehrer, lehrer});
    ASSERT_GT(eigen, 0) << "the subject teacher teaches no row";
    const qint64 fremd =
        wert(QStringLiteral("select min(X.ID) from SchuelerLeistungsdaten X where "
                            "X.Abschnitt_ID=(select Abschnitt_ID from SchuelerLeistungsdaten "
                            "where ID=?) and (X.Fachlehrer_ID is null or X.Fachlehrer_ID<>?)"),
             {eigen, lehrer})
            .toLongLong();
    ASSERT_TRUE(anmelden());
    NotenKarte k;
    ASSERT_TRUE(k.oeffnen(anmeldung->fenster(), schueler));
    ASSERT_TRUE(k.abschnitt(sja));

    EXPECT_EQ(k.sicht(eigen), QStringLiteral("100"));
    EXPECT_EQ(k.sicht(fremd), QStringLiteral("000"));
    const QString fremdNote = note(fremd);
    EXPECT_FALSE(k.noteEingeben(fremd, andereNote(fremdNote)));
    AktSchueler->ZustandPruefen();
    EXPECT_EQ(note(fremd), fremdNote);
    // the subject of the own row is refused where it is written, whatever the grid shows
    k.zeile(eigen);
    db::Query *l = DM2->qrySchuelerLeistungen;
    const qint64 fach = l->fieldByName(QStringLiteral("Fach_ID"))->asLargeInt();
    ASSERT_TRUE(l->edit()) << "the grade of the own row may be edited";
    EXPECT_FALSE(l->fieldByName(QStringLiteral("Fach_ID"))->setValue(fach + 1));
    EXPECT_FALSE(l->fieldByName(QStringLiteral("Kursart"))->setValue(QStringLiteral("ZK")));
    l->cancel();
    const QString neu = andereNote(note(eigen));
    EXPECT_TRUE(k.noteEingeben(eigen, neu));
    EXPECT_TRUE(AktSchueler->ZustandPruefen()) << anmeldung->meldungen.join(u'|').toStdString();
    EXPECT_EQ(note(eigen), neu);
    EXPECT_EQ(
        wert(QStringLiteral("select Fach_ID from SchuelerLeistungsdaten where ID=?"), {eigen}).toLongLong(),
        fach);

    gesperrtUnveraendert(k, schueler, eigen);
}

// The administrator changes every cell, also under the lock; a grade, a guardian's street and a
// term field are stored and shown again in the next session.
TEST_F(LehrerRundgang, AdminAendertAllesUndFindetEsInDerNaechstenSitzung)
{
    RUNDGANG_AUFBAUEN("Admin", true)
    const auto [zeile, schueler] = leistung(
        QStringLiteral("exists (select 1 from SchuelerErzAdr E where E.Schueler_ID=A.Schueler_ID)"), {});
    ASSERT_GT(zeile, 0);
    const QString neu = andereNote(note(zeile));
    const QString strasse = QStringLiteral("Am Lindenhof");
    int abschlussArt = -1;
    {
        ASSERT_TRUE(anmelden());
        NotenKarte k;
        ASSERT_TRUE(k.oeffnen(anmeldung->fenster(), schueler));
        ASSERT_TRUE(k.abschnitt(sja));
        EXPECT_EQ(k.sicht(zeile), QStringLiteral("111"));
        EXPECT_TRUE(k.noteEingeben(zeile, neu));
        ASSERT_TRUE(AktSchueler->ZustandPruefen()) << anmeldung->meldungen.join(u'|').toStdString();

        // the term field
        auto *felder = seitenInhalt<mainwindow::TAktAbschnittFelder>(k.kartei, "tsAktHJ");
        ASSERT_TRUE(felder);
        felder->SchuelerAbschnittAnpassen();
        ASSERT_TRUE(felder->cbxAbschlArtAktHJSISII->isEnabled());
        abschlussArt = felder->cbxAbschlArtAktHJSISII->currentIndex() == 3 ? 2 : 3;
        felder->cbxAbschlArtAktHJSISII->setCurrentIndex(abschlussArt);
        emit felder->cbxAbschlArtAktHJSISII->activated(abschlussArt);
        felder->actSpeichern->trigger();

        // the guardian's street
        k.kartei->Kartei->setCurrentWidget(k.kartei->Seite(QStringLiteral("tsErzieher")));
        QApplication::processEvents();
        auto *erz = anmeldung->fenster().findChild<mainwindow::TErzieherSeite *>();
        ASSERT_TRUE(erz);
        erz->cbxErzStatkueStrasse->setEditText(strasse);
        emit erz->cbxErzStatkueStrasse->lineEdit()->editingFinished();
        ASSERT_TRUE(AktSchueler->ZustandPruefen()) << anmeldung->meldungen.join(u'|').toStdString();

        // the lock does not stop the administrator
        sperren(k, schueler, zeile);
        EXPECT_EQ(k.sicht(zeile), QStringLiteral("111"));
        anmeldung.reset();
    }
    EXPECT_EQ(note(zeile), neu);

    // the next session shows what was stored
    ASSERT_TRUE(anmelden());
    NotenKarte k;
    ASSERT_TRUE(k.oeffnen(anmeldung->fenster(), schueler));
    ASSERT_TRUE(k.abschnitt(sja));
    const int r = k.zeile(zeile);
    ASSERT_GE(r, 0);
    db::DatasetModel *m = k.noten->grdAktHj->datasetModel();
    EXPECT_EQ(m->index(r, m->columnForField(QStringLiteral("NotenKrz"))).data(Qt::EditRole).toString(), neu);
    // after the model was filled anew for this student: the page's columns and its footer
    EXPECT_FALSE(k.noten->grdAktHj->isColumnHidden(m->columnForField(QStringLiteral("NotenKrz"))));
    EXPECT_TRUE(k.noten->grdAktHj->isColumnHidden(m->columnForField(QStringLiteral("ID"))));
    EXPECT_TRUE(k.noten->lblFooter->text().startsWith(QStringLiteral("Fächer: %1 ").arg(m->rowCount())))
        << k.noten->lblFooter->text().toStdString();
    auto *felder = seitenInhalt<mainwindow::TAktAbschnittFelder>(k.kartei, "tsAktHJ");
    felder->SchuelerAbschnittAnpassen();
    EXPECT_EQ(felder->cbxAbschlArtAktHJSISII->currentIndex(), abschlussArt);
    k.kartei->Kartei->setCurrentWidget(k.kartei->Seite(QStringLiteral("tsErzieher")));
    QApplication::processEvents();
    auto *erz = anmeldung->fenster().findChild<mainwindow::TErzieherSeite *>();
    ASSERT_TRUE(erz);
    EXPECT_EQ(erz->cbxErzStatkueStrasse->currentText(), strasse);
}

// The grade grid's pop-up as the administrator uses it on a grade row: a subject-bound support
// measure is filed for the row's term, subject and teacher and opens on the support page; a
// subject-bound absence is stored with the dialog's hours, and a cancelled dialog stores nothing.
TEST_F(LehrerRundgang, PopUpFiltSupportMeasureAndAbsenceForTheRowsSubject)
{
    RUNDGANG_AUFBAUEN("Admin", true)
    const auto [zeile, schueler] = leistung(QStringLiteral("L.Fachlehrer_ID is not null"), {});
    ASSERT_GT(zeile, 0);
    db::ResultSet rs;
    ASSERT_TRUE(c.select(QStringLiteral("select L.Abschnitt_ID, L.Fach_ID, L.Fachlehrer_ID, F.Bezeichnung, "
                                        "F.FachKrz, S.Name, S.Vorname from SchuelerLeistungsdaten L join "
                                        "EigeneSchule_Faecher F on F.ID=L.Fach_ID join "
                                        "SchuelerLernabschnittsdaten A on A.ID=L.Abschnitt_ID join Schueler S "
                                        "on S.ID=A.Schueler_ID where L.ID=?"),
                         rs, {zeile}));
    ASSERT_EQ(rs.rows.size(), 1);
    const QVariantList r = rs.rows.first();
    const qint64 abschnitt = r[0].toLongLong(), fach = r[1].toLongLong(), lehrkraft = r[2].toLongLong();
    const QString bezeichnung = r[3].toString(), krz = r[4].toString();
    const QString name = r[5].toString() + QStringLiteral(", ") + r[6].toString();
    const auto anzahl = [this](const char *tabelle, qint64 abschnitt) {
        return wert(QStringLiteral("select count(*) from %1 where Abschnitt_ID=?").arg(QLatin1String(tabelle)),
                    {abschnitt})
            .toInt();
    };
    const int massnahmen = anzahl("SchuelerFoerderempfehlungen", abschnitt);
    QStringList vorhanden;
    ASSERT_TRUE(c.select(QStringLiteral("select GU_ID from SchuelerFoerderempfehlungen"), rs));
    for (const QVariantList &z : std::as_const(rs.rows))
        vorhanden << z[0].toString();
    const int fehlzeiten = anzahl("SchuelerFehlstunden", abschnitt);

    ASSERT_TRUE(anmelden());
    QStringList dialoge;
    bool fehlzeitAbbrechen = true;
    anmeldung->weitere = [&](const ui::ModalRequest &q) -> std::optional<QVariant> {
        if (!q.dialog)
            return std::nullopt;
        dialoge << QString::fromLatin1(q.dialog->metaObject()->className()).section(u':', -1) + u'|' +
                       q.dialog->windowTitle();
        if (fehlzeitAbbrechen || dialoge.last().section(u'|', 0, 0) != u"TFrmFachFehlStunden")
            return int(QDialog::Rejected);
        auto *dlg = qobject_cast<TFrmFachFehlStunden *>(q.dialog);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->VonEdit()->setText(QStringLiteral("3"));
        dlg->BisEdit()->clear();
        dlg->FehlStdEdit()->setText(QStringLiteral("2"));
        dlg->accept();
        return int(dlg->Werte().Ok ? QDialog::Accepted : QDialog::Rejected);
    };
    NotenKarte k;
    ASSERT_TRUE(k.oeffnen(anmeldung->fenster(), schueler));
    ASSERT_TRUE(k.abschnitt(sja));
    ASSERT_GE(k.zeile(zeile), 0);
    // the entries show once the pop-up opens over the grid
    emit k.noten->grdAktHj->customContextMenuRequested(QPoint(5, 5));
    k.noten->pumFaecher->hide();
    ASSERT_TRUE(k.noten->mniFoerdermassn->isVisible());
    ASSERT_TRUE(k.noten->mniFachFehlzeit->isVisible());

    anmeldung->meldungen.clear();
    k.noten->mniFoerdermassn->trigger();
    QApplication::processEvents();
    EXPECT_EQ(anmeldung->meldungen,
              QStringList{QStringLiteral("Jetzt Fördermaßnahme für Fach \"%1\" anlegen?").arg(krz)});
    EXPECT_EQ(anzahl("SchuelerFoerderempfehlungen", abschnitt), massnahmen + 1);
    ASSERT_TRUE(c.select(QStringLiteral("select GU_ID, Lehrer_ID, Faecher from SchuelerFoerderempfehlungen "
                                        "where Abschnitt_ID=?"),
                         rs, {abschnitt}));
    rs.rows.removeIf([&](const QVariantList &z) { return vorhanden.contains(z[0].toString()); });
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows.first()[1].toLongLong(), lehrkraft);
    EXPECT_EQ(rs.rows.first()[2].toString(), bezeichnung);
    EXPECT_EQ(k.kartei->Kartei->currentWidget(), k.kartei->Seite(QStringLiteral("tSFoerderung")));
    EXPECT_EQ(DM1->qrySchuelerFoerdermassnahmen->fieldByName(QStringLiteral("GU_ID"))->asString(),
              rs.rows.first()[0].toString());
    EXPECT_TRUE(dialoge.contains(QStringLiteral("TFrm_SchuelerFoerdermassnahme|Fördermaßnahme für \"%1\"").arg(name)))
        << dialoge.join(u',').toStdString();

    // the absence: cancelled, then entered
    ASSERT_TRUE(k.oeffnen(anmeldung->fenster(), schueler));
    ASSERT_TRUE(k.abschnitt(sja));
    ASSERT_GE(k.zeile(zeile), 0);
    dialoge.clear();
    k.noten->mniFachFehlzeit->trigger();
    EXPECT_EQ(dialoge, QStringList{QStringLiteral("TFrmFachFehlStunden|Fachbezogene Fehlstunden für %1").arg(name)});
    EXPECT_EQ(anzahl("SchuelerFehlstunden", abschnitt), fehlzeiten);
    fehlzeitAbbrechen = false;
    k.noten->mniFachFehlzeit->trigger();
    ASSERT_EQ(anzahl("SchuelerFehlstunden", abschnitt), fehlzeiten + 1);
    ASSERT_TRUE(c.select(QStringLiteral("select Fach_ID, FehlStd, VonStd, BisStd from SchuelerFehlstunden where "
                                        "Abschnitt_ID=? order by ID desc"),
                         rs, {abschnitt}));
    EXPECT_EQ(rs.rows.first()[0].toLongLong(), fach);
    EXPECT_EQ(rs.rows.first()[1].toInt(), 2);
    EXPECT_EQ(rs.rows.first()[2].toInt(), 3);
    EXPECT_TRUE(rs.rows.first()[3].isNull()) << "an hour 0 is stored as no hour";
}

// "Fächer kopieren" beside the grade grid takes every subject of the term into the copy template,
// marked or not, and leaves the marking cleared.
TEST_F(LehrerRundgang, CopySubjectsTakesEveryRowOfTheTerm)
{
    RUNDGANG_AUFBAUEN("Admin", true)
    const auto [zeile, schueler] = leistung(QStringLiteral("1=1"), {});
    ASSERT_GT(zeile, 0);
    ASSERT_TRUE(anmelden());
    NotenKarte k;
    ASSERT_TRUE(k.oeffnen(anmeldung->fenster(), schueler));
    ASSERT_TRUE(k.abschnitt(sja));
    ASSERT_GE(k.zeile(zeile), 0);
    db::ResultSet rs;
    ASSERT_TRUE(c.select(QStringLiteral("select L.Fach_ID from SchuelerLeistungsdaten L where L.Abschnitt_ID="
                                        "(select Abschnitt_ID from SchuelerLeistungsdaten where ID=?)"),
                         rs, {zeile}));
    ASSERT_GT(rs.rows.size(), 1);
    auto *knopf = k.kartei->findChild<QAbstractButton *>(QStringLiteral("btnFaecherKopieren"));
    ASSERT_TRUE(knopf);
    EXPECT_EQ(knopf->text(), QStringLiteral("Fächer kopieren"));
    ASSERT_TRUE(knopf->isVisibleTo(k.kartei) && knopf->isEnabled());
    anmeldung->meldungen.clear();
    knopf->click();
    EXPECT_EQ(anmeldung->meldungen, QStringList{QStringLiteral("Fächer in Kopiervorlage übernommen")});
    const QString faecher = AktSchueler->FachKopierInfo.Faecher;
    for (const QVariantList &z : std::as_const(rs.rows))
        EXPECT_TRUE(faecher.contains(u'-' + z[0].toString() + u'-')) << faecher.toStdString();
    EXPECT_TRUE(k.noten->grdAktHj->selectionModel()->selectedRows().isEmpty());
}

} // namespace

// From one student to the next the grade grid keeps its header (the rows are replaced, the columns
// stay as the page set them) and the footer counts and sums the new student's rows.
TEST_F(LehrerRundgang, TheGradeGridKeepsItsHeaderAndItsFooterFollowsEachStudent)
{
    RUNDGANG_AUFBAUEN("Admin", true)
    db::ResultSet rs;
    ASSERT_TRUE(c.select(QStringLiteral("select A.Schueler_ID, count(L.ID), sum(L.Wochenstunden) from "
                                        "SchuelerLernabschnittsdaten A join SchuelerLeistungsdaten L on "
                                        "L.Abschnitt_ID=A.ID join Schueler S on S.ID=A.Schueler_ID where "
                                        "A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and S.Status=2 and "
                                        "S.Geloescht='-' group by A.Schueler_ID order by count(L.ID), "
                                        "A.Schueler_ID"),
                         rs, {sja}));
    ASSERT_GE(rs.rows.size(), 2);
    // the fewest rows, the most, and one between, twice over
    const QList<QVariantList> schueler{rs.rows.first(), rs.rows.last(), rs.rows.at(rs.rows.size() / 2),
                                       rs.rows.first()};
    ASSERT_NE(schueler.first().value(1).toInt(), schueler.at(1).value(1).toInt());
    ASSERT_TRUE(anmelden());
    NotenKarte k;
    ASSERT_TRUE(k.oeffnen(anmeldung->fenster(), schueler.first().value(0).toLongLong()));
    ASSERT_TRUE(k.abschnitt(sja));
    QHeaderView *kopf = k.noten->grdAktHj->horizontalHeader();
    QSignalSpy abschnitte(kopf, &QHeaderView::sectionCountChanged);
    db::DatasetModel *m = k.noten->grdAktHj->datasetModel();
    const QLocale de(QLocale::German);
    for (const QVariantList &s : schueler) {
        ASSERT_TRUE(k.oeffnen(anmeldung->fenster(), s.value(0).toLongLong()));
        ASSERT_TRUE(k.abschnitt(sja));
        EXPECT_EQ(m->rowCount(), s.value(1).toInt());
        EXPECT_TRUE(k.noten->lblFooter->text().startsWith(
            QStringLiteral("Fächer: %1    WZE: %2 ").arg(s.value(1).toInt()).arg(de.toString(s.value(2).toDouble(), 'g', 6))))
            << s.value(0).toLongLong() << ": " << k.noten->lblFooter->text().toStdString();
        EXPECT_FALSE(k.noten->grdAktHj->isColumnHidden(m->columnForField(QStringLiteral("NotenKrz"))));
        EXPECT_TRUE(k.noten->grdAktHj->isColumnHidden(m->columnForField(QStringLiteral("ID"))));
        EXPECT_EQ(kopf->visualIndex(m->columnForField(QStringLiteral("FachKrz"))), 0);
    }
    EXPECT_EQ(abschnitte.count(), 0);
}

// A student change reads the term rows and their grades before the page follows: the term fields,
// the grade rule and the footer end on the new student's rows without waiting for an event, and an
// edit afterwards shows at once.
TEST_F(LehrerRundgang, EachStudentChangeEndsOnTheNewRowsAndAnEditShowsAtOnce)
{
    RUNDGANG_AUFBAUEN("Admin", true)
    db::ResultSet rs;
    ASSERT_TRUE(
        c.select(QStringLiteral("select A.Schueler_ID, count(L.ID) from SchuelerLernabschnittsdaten A "
                                "join SchuelerLeistungsdaten L on L.Abschnitt_ID=A.ID join Schueler S "
                                "on S.ID=A.Schueler_ID where A.Schuljahresabschnitts_ID=? and "
                                "A.WechselNr=0 and S.Status=2 and S.Geloescht='-' group by "
                                "A.Schueler_ID order by count(L.ID), A.Schueler_ID"),
                 rs, {sja}));
    ASSERT_GE(rs.rows.size(), 2);
    ASSERT_NE(rs.rows.first().value(1).toInt(), rs.rows.last().value(1).toInt());
    ASSERT_TRUE(anmelden());
    NotenKarte k;
    ASSERT_TRUE(k.oeffnen(anmeldung->fenster(), rs.rows.first().value(0).toLongLong()));
    auto *felder = seitenInhalt<mainwindow::TAktAbschnittFelder>(k.kartei, "tsAktHJ");
    ASSERT_TRUE(felder);
    db::Query *la = DM2->qrySchuelerLernabschnitte;
    db::Query *noten = DM2->qrySchuelerLeistungen;
    const auto fuss = [&] {
        double wze = 0;
        for (bool ok = noten->first(); ok && !noten->eof(); ok = noten->next())
            wze += noten->fieldByName(QStringLiteral("Wochenstunden"))->asFloat();
        noten->first();
        return QStringLiteral("Fächer: %1    WZE: %2 ")
            .arg(noten->recordCount())
            .arg(QLocale(QLocale::German).toString(wze, 'g', 6));
    };
    for (const QVariantList &s : {rs.rows.last(), rs.rows.first()}) {
        ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), s.value(0)));
        ASSERT_TRUE(la->isActive() && !la->isEmpty());
        EXPECT_EQ(la->fieldByName(QStringLiteral("Schueler_ID"))->asLargeInt(), s.value(0).toLongLong());
        EXPECT_EQ(felder->lblAbschnitt->text(), la->fieldByName(QStringLiteral("SemesterBez"))->asString());
        EXPECT_EQ(felder->edSumFehlStd->text(), la->fieldByName(QStringLiteral("SumFehlStd"))->asString());
        EXPECT_TRUE(k.noten->lblFooter->text().startsWith(fuss()))
            << k.noten->lblFooter->text().toStdString();
        // the rule ran on the new rows: running it again changes nothing
        const bool nurLesen = noten->fieldByName(QStringLiteral("NotenKrz"))->isReadOnly();
        const bool gesperrt = k.noten->Gesperrt();
        k.noten->LeistungsDatenAnpassen();
        EXPECT_EQ(noten->fieldByName(QStringLiteral("NotenKrz"))->isReadOnly(), nurLesen);
        EXPECT_EQ(k.noten->Gesperrt(), gesperrt);
    }
    // A student with earlier terms, the page moved to one of them by the term navigator: the
    // details read again for the same student (as on a tab change) bring the remembered term back,
    // and the page ends on it.
    const QVariant mehrere = c.scalar(
        QStringLiteral("select A.Schueler_ID from SchuelerLernabschnittsdaten A join Schueler S on "
                       "S.ID=A.Schueler_ID where A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and "
                       "S.Status=2 and S.Geloescht='-' and exists (select 1 from SchuelerLernabschnittsdaten "
                       "B where B.Schueler_ID=A.Schueler_ID and B.Schuljahresabschnitts_ID<>A."
                       "Schuljahresabschnitts_ID) order by A.Schueler_ID"),
        {sja});
    ASSERT_TRUE(mehrere.isValid());
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), mehrere));
    ASSERT_TRUE(k.abschnitt(sja));
    AktSchueler->DetailsLaden();
    const qint64 gemerkt = la->fieldByName(QStringLiteral("ID"))->asLargeInt();
    la->first();
    if (la->fieldByName(QStringLiteral("ID"))->asLargeInt() == gemerkt)
        la->last();
    const qint64 frueher = la->fieldByName(QStringLiteral("ID"))->asLargeInt();
    ASSERT_NE(frueher, gemerkt);
    EXPECT_EQ(felder->lblAbschnitt->text(), la->fieldByName(QStringLiteral("SemesterBez"))->asString())
        << "the navigator's move shows at once";
    AktSchueler->DetailsLaden();
    ASSERT_EQ(la->fieldByName(QStringLiteral("ID"))->asLargeInt(), gemerkt);
    EXPECT_EQ(felder->lblAbschnitt->text(), la->fieldByName(QStringLiteral("SemesterBez"))->asString());
    EXPECT_TRUE(k.noten->lblFooter->text().startsWith(fuss())) << k.noten->lblFooter->text().toStdString();
    ASSERT_TRUE(k.abschnitt(sja));
    ASSERT_FALSE(noten->isEmpty());
    // More hours for the first subject: the footer sums them as soon as the row is saved.
    ASSERT_TRUE(noten->edit());
    db::Field *stunden = noten->fieldByName(QStringLiteral("Wochenstunden"));
    ASSERT_TRUE(stunden->setValue(stunden->asInteger() + 3));
    ASSERT_TRUE(noten->post()) << noten->lastError().toStdString();
    EXPECT_TRUE(k.noten->lblFooter->text().startsWith(fuss())) << k.noten->lblFooter->text().toStdString();
    // and a term field typed into shows in the page at once
    ASSERT_TRUE(la->edit());
    ASSERT_TRUE(la->fieldByName(QStringLiteral("SumFehlStd"))->setValue(77));
    EXPECT_EQ(felder->edSumFehlStd->text(), QStringLiteral("77"));
    EXPECT_TRUE(felder->actSpeichern->isEnabled());
    la->cancel();
}

#pragma once

// The controls of the current-term page that write the shown term row, as the office uses them:
// each chosen, ticked or clicked in its widget, saved with the page's save button and read back
// from its column. Run on the signed-in window (MariaDB) and on the card of a SQLite school.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include <gtest/gtest.h>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "mainwindow/card/aktabschnittfelder.h"
#include "signin/settings.h"

namespace abschnitttest {

struct TAbschnittsLauf
{
    mainwindow::TAktAbschnittFelder *felder = nullptr;
    qint64 zeile = 0;
    // statements of the test's own connection
    std::function<QVariant(const QString &sql, const QVariantList &werte)> wert;
    std::function<bool(const QString &sql, const QVariantList &werte)> ausfuehren;
    QStringList *meldungen = nullptr;
    // Where set, answers the next warnings with Cancel (true) or OK (false).
    std::function<void(bool abbrechen)> abbrechen;

    // The column of the term row as text.
    QString gespeichert(const QString &spalte) const
    {
        return wert(QStringLiteral("select %1 from SchuelerLernabschnittsdaten where ID=?").arg(spalte),
                    {zeile})
            .toString();
    }

    // A vocational and a general option of the term's regulation, grade level and branch.
    void optionenAnlegen() const
    {
        db::Dataset *op = rest::DM_REST->mtblPruefOrd_Optionen;
        ASSERT_TRUE(op->isActive() || op->open());
        op->setFiltered(false);
        const QString po = gespeichert(QStringLiteral("PruefOrdnung"));
        const QString sgl = gespeichert(QStringLiteral("ASDSchulgliederung"));
        const QString jg =
            wert(QStringLiteral(
                     "select J.ASDJahrgang from EigeneSchule_Jahrgaenge J, SchuelerLernabschnittsdaten A "
                     "where A.ID=? and J.ID=A.Jahrgang_ID"),
                 {zeile})
                .toString();
        ASSERT_FALSE(po.isEmpty() || jg.isEmpty()) << "the term needs a regulation and a grade level";
        for (const char *art : {"A", "B"}) {
            ASSERT_TRUE(op->append());
            const auto setzen = [op](const char *feld, const QString &v) {
                op->fieldByName(QString::fromLatin1(feld))->setValue(v);
            };
            setzen("OP_Krz", QString::fromLatin1(art) + QStringLiteral("X9"));
            setzen("OP_Name", QStringLiteral("Prüfabschluss ") + QString::fromLatin1(art));
            setzen("OP_Art", QStringLiteral("A"));
            setzen("OP_Bildungsgang", QString::fromLatin1(art));
            setzen("OP_POKrz", po);
            setzen("OP_Jahrgaenge", u'-' + jg + u'-');
            setzen("OP_BKAnl_Typ", u'-' + sgl + u'-');
            ASSERT_TRUE(op->post());
        }
    }

    // The last entry of a pick list that has a key.
    static int letzterEintrag(QComboBox *cb)
    {
        for (int i = cb->count() - 1; i > 0; --i)
            if (!cb->itemData(i).toString().isEmpty())
                return i;
        return -1;
    }

    void waehlen(QComboBox *cb, int i) const
    {
        ASSERT_GE(i, 0) << cb->objectName().toStdString() << " offers nothing";
        cb->setCurrentIndex(i);
        emit cb->activated(i);
    }

    void speichern() const
    {
        ASSERT_TRUE(felder->actSpeichern->isEnabled());
        felder->actSpeichern->trigger();
    }

    void eingabenSchreiben() const
    {
        struct Fall
        {
            const char *control, *spalte;
            std::function<QString()> eingeben; // the value the column must hold afterwards
        };
        const Fall faelle[] = {
            {"lcbxKlassenart", "Klassenart",
             [&] {
                 const int i = letzterEintrag(felder->lcbxKlassenart);
                 waehlen(felder->lcbxKlassenart, i);
                 return felder->lcbxKlassenart->itemData(i).toString();
             }},
            {"lcbxAbschlussBAktHJSISII", "Abschluss_B",
             [&] {
                 // the list opens on the vocational options of the term's regulation only
                 auto *cb = felder->lcbxAbschlussBAktHJSISII;
                 optionenAnlegen();
                 if (!cb->VorOeffnen || !cb->VorOeffnen()) {
                     ADD_FAILURE() << "the list does not open";
                     return QString();
                 }
                 EXPECT_LT(cb->findData(QStringLiteral("AX9")), 0) << "a general qualification offered";
                 waehlen(cb, cb->findData(QStringLiteral("BX9")));
                 cb->NachSchliessen();
                 return QStringLiteral("BX9");
             }},
            {"chbxAbschlIstPrognose", "AbschlIstPrognose",
             [&] {
                 felder->chbxAbschlIstPrognose->setChecked(false);
                 felder->chbxAbschlIstPrognose->click();
                 return QStringLiteral("+");
             }},
            {"cbxGesamtNoteGS", "Gesamtnote_GS",
             [&] {
                 waehlen(felder->cbxGesamtNoteGS, felder->cbxGesamtNoteGS->findText(QStringLiteral("3")));
                 return QStringLiteral("3");
             }},
            {"cbxGesamtNoteNW", "Gesamtnote_NW",
             [&] {
                 waehlen(felder->cbxGesamtNoteNW, felder->cbxGesamtNoteNW->findText(QStringLiteral("2")));
                 return QStringLiteral("2");
             }},
            {"lcbxFolgeklasseAktHJPr", "Folgeklasse_ID",
             [&] {
                 const int i = letzterEintrag(felder->lcbxFolgeklasseAktHJPr);
                 waehlen(felder->lcbxFolgeklasseAktHJPr, i);
                 return felder->lcbxFolgeklasseAktHJPr->itemData(i).toString();
             }},
        };
        for (const Fall &f : faelle) {
            SCOPED_TRACE(f.control);
            const QString erwartet = f.eingeben();
            speichern();
            EXPECT_EQ(gespeichert(QString::fromLatin1(f.spalte)).toStdString(), erwartet.toStdString());
        }
        // shown again from the saved row
        felder->SchuelerAbschnittAnpassen();
        EXPECT_TRUE(felder->chbxAbschlIstPrognose->isChecked());
        EXPECT_EQ(felder->cbxGesamtNoteGS->currentText(), QStringLiteral("3"));
        EXPECT_EQ(felder->lcbxKlassenart->currentData().toString(),
                  gespeichert(QStringLiteral("Klassenart")));
    }

    // The absence mode of the lower level decides which of the two buttons shows; with the totals
    // typed (mode 2) neither.
    void fehlstundenKnoepfe() const
    {
        const int alt = TessilSettings->FFehlzeitenBerechnungsmodus;
        const int altS2 = TessilSettings->FFehlzeitenBerechnungsmodusS2;
        struct Fall
        {
            int modus;
            bool proFach, ausFehlzeiten;
        };
        for (const Fall f : {Fall{0, true, false}, Fall{1, false, true}, Fall{2, false, false}}) {
            TessilSettings->FFehlzeitenBerechnungsmodus = TessilSettings->FFehlzeitenBerechnungsmodusS2 =
                f.modus;
            felder->SchuelerAbschnittAnpassen();
            EXPECT_EQ(!felder->btnFehlStd->isHidden(), f.proFach) << f.modus;
            EXPECT_EQ(!felder->btnFehlStundenSummeAuSFehlzeiten->isHidden(), f.ausFehlzeiten) << f.modus;
        }
        TessilSettings->FFehlzeitenBerechnungsmodus = alt;
        TessilSettings->FFehlzeitenBerechnungsmodusS2 = altS2;
        felder->SchuelerAbschnittAnpassen();
    }

    // The two sums of the term: typed per subject row, or summed from the absence records.
    void fehlstundenBerechnen() const
    {
        ASSERT_TRUE(ausfuehren(QStringLiteral("update SchuelerLeistungsdaten set FehlStd=?, uFehlStd=? where "
                                              "Abschnitt_ID=?"),
                               {4, 1, zeile}));
        const int faecher =
            wert(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=?"), {zeile})
                .toInt();
        ASSERT_GT(faecher, 0);
        ASSERT_TRUE(felder->btnFehlStd->isEnabled());
        const QString summeVorher = gespeichert(QStringLiteral("SumFehlStd"));
        if (abbrechen) {
            // declined: the sums stay
            abbrechen(true);
            felder->btnFehlStd->click();
            abbrechen(false);
            EXPECT_EQ(gespeichert(QStringLiteral("SumFehlStd")), summeVorher);
        }
        meldungen->clear();
        felder->btnFehlStd->click();
        EXPECT_EQ(*meldungen, QStringList{mainwindow::FehlstundenSummenFrage(false)});
        EXPECT_EQ(gespeichert(QStringLiteral("SumFehlStd")).toInt(), 4 * faecher);
        EXPECT_EQ(gespeichert(QStringLiteral("SumFehlStdU")).toInt(), faecher);

        const int vorher =
            wert(QStringLiteral("select count(*) from SchuelerFehlstunden where Abschnitt_ID=?"), {zeile})
                .toInt();
        ASSERT_TRUE(
            ausfuehren(QStringLiteral("delete from SchuelerFehlstunden where Abschnitt_ID=?"), {zeile}) ||
            vorher == 0);
        ASSERT_TRUE(
            ausfuehren(QStringLiteral("insert into SchuelerFehlstunden (Abschnitt_ID, Datum, FehlStd, "
                                      "Entschuldigt) values (?, ?, ?, ?), (?, ?, ?, ?)"),
                       {zeile, QDate(2026, 9, 14), 3, QStringLiteral("-"), zeile, QDate(2026, 9, 15), 2,
                        QStringLiteral("+")}));
        ASSERT_TRUE(felder->btnFehlStundenSummeAuSFehlzeiten->isEnabled());
        meldungen->clear();
        felder->btnFehlStundenSummeAuSFehlzeiten->click();
        EXPECT_EQ(*meldungen, QStringList{mainwindow::FehlstundenSummenFrage(true)});
        EXPECT_EQ(gespeichert(QStringLiteral("SumFehlStd")).toInt(), 5);
        EXPECT_EQ(gespeichert(QStringLiteral("SumFehlStdU")).toInt(), 3);
        // a school that counts by the absence records: the subject button sums them as well
        {
            const int alt = TessilSettings->FFehlzeitenBerechnungsmodus;
            TessilSettings->FFehlzeitenBerechnungsmodus = 2;
            felder->btnFehlStd->click();
            EXPECT_EQ(gespeichert(QStringLiteral("SumFehlStd")).toInt(), 4 * faecher);
            TessilSettings->FFehlzeitenBerechnungsmodus = 1;
            felder->btnFehlStd->click();
            EXPECT_EQ(gespeichert(QStringLiteral("SumFehlStd")).toInt(), 5);
            EXPECT_EQ(gespeichert(QStringLiteral("SumFehlStdU")).toInt(), 3);
            TessilSettings->FFehlzeitenBerechnungsmodus = alt;
            felder->SchuelerAbschnittAnpassen();
        }
        // the page shows the new sums
        EXPECT_EQ(felder->edSumFehlStd->text(), QStringLiteral("5"));
        // the list the promotion check wrote is shown, not typed
        ASSERT_TRUE(
            ausfuehren(QStringLiteral("update SchuelerLernabschnittsdaten set MoeglNPFaecher=? where ID=?"),
                       {QStringLiteral("D, E"), zeile}));
        felder->btnFehlStd->click();
        EXPECT_EQ(felder->edNPFaecher->text(), QStringLiteral("D, E"));
        EXPECT_TRUE(felder->edNPFaecher->isReadOnly());
    }

    // The administrator moves the term row to another school-year section; a section the student
    // has a row in already is refused with a message.
    void schuljahrWechseln(qint64 frei, qint64 belegt) const
    {
        ASSERT_TRUE(felder->lucbxSchuljahr->isEnabled());
        meldungen->clear();
        EXPECT_FALSE(felder->SchuljahrGewaehlt(belegt));
        EXPECT_TRUE(meldungen->join(u'|').contains(QStringLiteral("bereits einen Lernabschnitt")))
            << meldungen->join(u'|').toStdString();
        waehlen(felder->lucbxSchuljahr, felder->lucbxSchuljahr->findData(frei));
        speichern();
        EXPECT_EQ(gespeichert(QStringLiteral("Schuljahresabschnitts_ID")).toLongLong(), frei);
    }
};

} // namespace abschnitttest

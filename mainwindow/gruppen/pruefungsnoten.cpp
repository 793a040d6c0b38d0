/*
 * Puts a row of commands on each of the two exam pages of the student card. Zeigen works out the
 * exam year from the school form and the current student's record, keeps it for later clicks and
 * shows only commands whose dialog or operation is registered. A click calls the group operation
 * by name for the current student and then has the page's data read again, or fetches the grades
 * directly through the student's ZP10 object. The two free functions at the end hold the rules for
 * exam year and permitted grade kinds.
 */
#include "mainwindow/gruppen/pruefungsnoten.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSharedPointer>
#include <QVariantMap>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/karteiseiten.h"
#include "mainwindow/startprozesse.h"
#include "students/schueler.h"
#include "students/schuelerzp10.h"
#include "ui/msgdialog.h"

namespace mainwindow::gruppen {

namespace {

// Gives an empty string for a missing or closed query, an empty result, an unknown field or a
// null. A missing "ID" thus converts to 0, which the commands refuse.
QString aktFeld(const char *name)
{
    db::Query *q = DM1 ? DM1->qrySchueler : nullptr;
    const db::Field *f = q && q->isActive() && !q->isEmpty() ? q->findField(QString::fromLatin1(name)) : nullptr;
    return f && !f->isNull() ? f->asString() : QString();
}

// The fallback sfG is not among the forms with an "EF" exam, so without a school object only year
// "10" counts.
TSchulForm schulform()
{
    return EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
}

// The commands of one exam page; the page's own contents come first.
class TPruefungsNotenBefehle : public TKarteiSeitenInhalt
{
public:
    TPruefungsNotenBefehle(QWidget *seite, bool zp10) : TKarteiSeitenInhalt(seite), m_zp10(zp10)
    {
        setObjectName(zp10 ? QStringLiteral("pnlZP10Befehle") : QStringLiteral("pnlBKABefehle"));
        // The layout has to exist before the first call of knopf, which adds its button to it.
        auto *lay = new QHBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        if (zp10) {
            m_holen = knopf("Act_ZP10_LeistungsDatenHolen", QStringLiteral("Leistungsdaten holen"),
                            [this] { LeistungsDatenHolen(); });
            m_ausTL = knopf("Act_ZP10_NoteAusTLHolen", QStringLiteral("Noten aus Teilleistungen holen"),
                            [this] { NoteAusTLHolen(); });
        } else {
            m_ausTL = knopf("Act_BKA_NoteAusTLHolen", QStringLiteral("Note aus Teilleistungen holen"),
                            [this] { NoteAusTLHolen(); });
        }
        lay->addStretch(1);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void Zeigen() override
    {
        // Worked out anew each time the page is shown, because both commands of the "ZP 10" page
        // rely on it for the student then current.
        m_jahrgang = ZP10PruefungsJahrgang(schulform(), aktFeld("ASDJahrgang"));
        // hidden until group processing registers what they run
        const bool tl = StartDialogRegistriert(QString::fromLatin1(m_zp10 ? GruppeZP10NotenAusTL : GruppeBKNotenAusTL));
        // The "ZP 10" page also needs an exam year; the other page needs only the registered
        // operation. The action is switched, and its button follows.
        m_ausTL->setVisible(tl && (!m_zp10 || m_jahrgang != 0));
        // Null on the BK page, which has no such command.
        if (m_holen)
            m_holen->setVisible(StartDialogRegistriert(QString::fromLatin1(DlgNotenHolOptionen)));
    }

    // "Noten aus Teilleistungen holen": the current student alone, the school's current term.
    void NoteAusTLHolen()
    {
        const qint64 id = aktFeld("ID").toLongLong();
        if (id <= 0)
            return;
        if (m_zp10) {
            StartDialogAufrufen(QString::fromLatin1(GruppeZP10NotenAusTL),
                                {{QStringLiteral("Schueler_ID"), id}, {QStringLiteral("Jahrgang"), m_jahrgang}});
            // Read again whatever the call returned, so the page shows what is stored even after a
            // cancel or an error.
            neuLesen(AktSchueler ? AktSchueler->ZP10 : nullptr);
        } else {
            StartDialogAufrufen(QString::fromLatin1(GruppeBKNotenAusTL), {{QStringLiteral("Schueler_ID"), id}});
            neuLesen(AktSchueler ? AktSchueler->BKFaecher : nullptr);
        }
    }

    // "Leistungsdaten holen" of the "ZP 10" page.
    void LeistungsDatenHolen()
    {
        const qint64 id = aktFeld("ID").toLongLong();
        auto *zp10 = AktSchueler ? TSchueler::Als<TSchuelerZP10>(AktSchueler->ZP10) : nullptr;
        if (id <= 0 || !zp10)
            return;
        if (ui::MessageDialog(
                QStringLiteral("Alle vorhandenen Leistungsdaten auf der Seite \"ZP 10\" werden überschrieben"),
                ui::mtWarning, ui::mbOKCancel) != ui::mrOk)
            return;
        if (AktSchueler->LernAbschnitt)
            AktSchueler->LernAbschnitt->ZustandPruefen();
        zp10->ZustandPruefen();
        const TZP10HolArt art = ZP10HolArt(schulform(), m_jahrgang);
        // Shared with the dialog handler, which fills the map on OK; the arguments themselves are
        // passed as constant and could not bring anything back.
        TDialogErgebnis ergebnis(new QVariantMap);
        if (!StartDialogAufrufen(QString::fromLatin1(DlgNotenHolOptionen),
                                 {{QStringLiteral("ErlaubteNotenarten"), art.erlaubteNotenarten},
                                  {QStringLiteral("Ergebnis"), QVariant::fromValue(ergebnis)}}))
            return;
        const QString notenart = ergebnis->value(QStringLiteral("DieNotenart")).toString();
        // An empty kind ends the command here, so at(0) below has a character to take.
        if (notenart.isEmpty())
            return;
        zp10->Aktualisiere_Daten(id, aktFeld("Schuljahresabschnitts_ID").toLongLong(),
                                 ergebnis->value(QStringLiteral("VorhandeneLoeschen")).toBool(), notenart.at(0),
                                 art.pruefungsArt);
    }

private:
    // Makes an action that carries the command and a button that triggers it, so that showing,
    // hiding or disabling goes through the action alone.
    template <class F> QAction *knopf(const char *name, const QString &text, F f)
    {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, f);
        auto *b = new QPushButton(text, this);
        // Cuts the four characters "Act_" off: "Act_ZP10_NoteAusTLHolen" gives the button name
        // "btnZP10_NoteAusTLHolen". Names passed in must therefore begin with such a prefix.
        b->setObjectName(QStringLiteral("btn") + QString::fromLatin1(name).mid(4));
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        // The button is not bound to the action by Qt itself, so its visible and enabled state are
        // copied on every change.
        connect(a, &QAction::changed, b, [a, b] {
            b->setVisible(a->isVisible());
            b->setEnabled(a->isEnabled());
        });
        layout()->addWidget(b);
        return a;
    }

    // Does nothing when the student has no such data object.
    static void neuLesen(TSchuelerAbhaengigeDaten *objekt)
    {
        if (objekt)
            objekt->RefreshDatenQuelle();
    }

    bool m_zp10;
    int m_jahrgang = 0;
    QAction *m_ausTL = nullptr, *m_holen = nullptr;
};

// Fixes the page kind, so that the class can be built from the page widget alone; the same holds
// for the other page's class.
class TBKANotenBefehle : public TPruefungsNotenBefehle
{
public:
    explicit TBKANotenBefehle(QWidget *seite) : TPruefungsNotenBefehle(seite, false) {}
};

class TZP10NotenBefehle : public TPruefungsNotenBefehle
{
public:
    explicit TZP10NotenBefehle(QWidget *seite) : TPruefungsNotenBefehle(seite, true) {}
};

} // namespace

// Year "10" counts in every school form, "EF" only in the listed ones and then as 11. So " EF "
// with sfGY gives 11 after trimming, "EF" with sfG gives 0, and 0 stands for no exam.
int ZP10PruefungsJahrgang(TSchulForm sf, const QString &asdJahrgang)
{
    const QString jg = asdJahrgang.trimmed();
    if (jg == QLatin1String("10"))
        return 10;
    if (jg == QLatin1String("EF") && (sf == sfGE || sf == sfGY || sf == sfSK || sf == sfGM || sf == sfPS || sf == sfBA))
        return 11;
    return 0;
}

// Year 11 in a listed form gives "KA" with "ZK"; everything else, 0 included, gives "VKA" with
// "ZP10". For sfGY the pair thus changes between year 10 and year 11.
TZP10HolArt ZP10HolArt(TSchulForm sf, int pruefungsJahrgang)
{
    const bool zk = pruefungsJahrgang == 11 &&
                    (sf == sfGE || sf == sfSK || sf == sfGM || sf == sfPS || sf == sfGY || sf == sfBA);
    return zk ? TZP10HolArt{QStringLiteral("KA"), QStringLiteral("ZK")}
              : TZP10HolArt{QStringLiteral("VKA"), QStringLiteral("ZP10")};
}

} // namespace mainwindow::gruppen

// The commands are attached to the pages by page name, and the classes are written with their full
// namespace because these lines stand outside it.
TESSIL_KARTEI_SEITE("tsBKAbschluss", 90, mainwindow::gruppen::TBKANotenBefehle);
TESSIL_KARTEI_SEITE("tsZP10", 90, mainwindow::gruppen::TZP10NotenBefehle);

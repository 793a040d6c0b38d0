// The administration windows that their modes dock into the main window: the free SQL window
// (its page control on the right) and the editor of the saved student lists.

#include <QApplication>
#include <QVBoxLayout>

#include "core/db/query.h"
#include "core/db/transactionhandler.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/startprozesse.h"
#include "masterdata/aufraeumen.h"
#include "masterdata/schuelerlisten.h"
#include "masterdata/sqlbefehle.h"
#include "ui/modalhook.h"

namespace {

// The window is a value member and so lives as long as its mode object. It receives a null
// connection when no transaction handler exists.
class TSqlBefehlModusFormular : public TModusFormular
{
public:
    explicit TSqlBefehlModusFormular(const TModusKontext &)
        : m_form(TransactionHandler ? TransactionHandler->Connection() : nullptr)
    {
    }
    QWidget *Formular() override { return &m_form; }
    void FormShow() override { m_form.FormShow(); }

private:
    masterdata::TFrm_SQLCommand m_form;
};

// The editor follows the session's list object (a new sign-in makes a new one).
class TSchuelerListenModusFormular : public TModusFormular
{
public:
    // The container is created as a child of m_form, which must therefore be declared, and so
    // constructed, before layMain.
    explicit TSchuelerListenModusFormular(const TModusKontext &) : layMain(new QWidget(&m_form))
    {
        layMain->setObjectName(QStringLiteral("layMain"));
        auto *lay = new QVBoxLayout(layMain);
        lay->setContentsMargins(0, 0, 0, 0);
    }
    ~TSchuelerListenModusFormular() override { freigeben(); }

    QWidget *Formular() override { return &m_form; }
    void Einrichten(const TModusKontext &k) override
    {
        auto *liste = dynamic_cast<masterdata::TSchuelerListe *>(k.objekt);
        // The same list with a living editor keeps that editor, so setting up the mode again does
        // not rebuild it.
        if (liste == m_liste && m_editor)
            return;
        // The old editor works on a reference to the old list, so it has to go before m_liste
        // changes. With no list in the new context the window then stays empty.
        freigeben();
        m_liste = liste;
        if (!m_liste)
            return;
        m_editor = std::make_unique<masterdata::TFrm_SchuelerListen_Bearbeiten>(*m_liste);
        // Adding the widget to this layout also moves it under the docked container, away from the
        // editor that made it.
        layMain->layout()->addWidget(m_editor->layMain);
    }
    void FormShow() override
    {
        if (m_editor)
            m_editor->FormShow();
    }
    db::Dataset *NavigatorQuelle() override { return m_liste ? m_liste->Datenquelle() : nullptr; }
    void ModusVerlassen(TMainFormMode) override
    {
        // The editor is closed but kept for the next visit with the same list; freigeben calls
        // FormClose on it once more. The list is told last, after the editor has finished.
        if (m_editor)
            m_editor->FormClose();
        if (m_liste)
            m_liste->OnAfterEdit();
    }

private:
    void freigeben()
    {
        if (m_editor) {
            m_editor->FormClose();
            // The docked content goes back to its editor, which frees it.
            m_editor->layout()->addWidget(m_editor->layMain);
        }
        m_editor.reset();
    }

    QWidget m_form;
    QWidget *layMain;
    // Only borrowed: the list belongs to the session, and nothing here deletes it.
    masterdata::TSchuelerListe *m_liste = nullptr;
    std::unique_ptr<masterdata::TFrm_SchuelerListen_Bearbeiten> m_editor;
};

// The constant exists so that its initialiser registers the dialog at program start. Handler and
// connection are looked up only when the dialog is opened.
[[maybe_unused]] const bool aufraeumenRegistriert = [] {
    mainwindow::StartDialogRegistrieren(QStringLiteral("TFrm_Aufraeumen"), [](const QVariantMap &) {
        db::Connection *c = TransactionHandler ? TransactionHandler->Connection() : nullptr;
        if (!c)
            return false;
        masterdata::TFrm_Aufraeumen dlg(c, QApplication::activeWindow());
        return ui::execModal(&dlg) == QDialog::Accepted;
    });
    return true;
}();

} // namespace

TESSIL_MODUS_FORMULAR(TFrm_SQLCommand, TSqlBefehlModusFormular);
TESSIL_MODUS_FORMULAR(TFrm_SchuelerListen_Bearbeiten, TSchuelerListenModusFormular);

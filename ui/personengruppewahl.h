#pragma once

// Asks for one person group of the school database.

#include <QDialog>
#include <memory>

class QComboBox;

namespace db {
class Connection;
class Query;
} // namespace db

class TFrm_PersonenGruppeWahl : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_PersonenGruppeWahl(db::Connection *connection, QWidget *parent = nullptr);
    ~TFrm_PersonenGruppeWahl() override;

    // -1 when no group is chosen, otherwise the group's ID.
    int Gruppe_ID() const;

    QComboBox *lucbxGruppe;
    db::Query *qryGruppen() const { return m_qryGruppen.get(); }
    // Reads the groups (done when the dialog is shown).
    bool GruppenLaden();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<db::Query> m_qryGruppen;
};

// Runs the dialog; the chosen group's ID, -1 when cancelled or nothing chosen.
int PersonenGruppeWaehlen(db::Connection *connection, QWidget *parent = nullptr);

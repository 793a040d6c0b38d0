#pragma once

#include <QDialog>
#include <QFrame>

class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

// A check list whose entries carry an ID; returns the ticked IDs or texts.
class TFrm_AnkreuzListe : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_AnkreuzListe(QWidget *parent = nullptr);
    ~TFrm_AnkreuzListe() override;

    QListWidget *List;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    QString Separator() const { return FSeparator; }
    void setSeparator(const QString &s) { FSeparator = s; }

    void EintragAnlegen(int id, const QString &text);
    void EintragAnkreuzen(int id, const QString &text);
    QString AuswahlIDs() const;
    QString AuswahlItems() const;

private:
    QString FSeparator = QStringLiteral("|");
};

// A tri-state yes/no control: "Ja", "Nein" or neither (condition not used / value unchanged).
class TYesNoPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TYesNoPanel(QWidget *parent = nullptr);
    ~TYesNoPanel() override;

    QRadioButton *rbJa;
    QRadioButton *rbNein;
    QToolButton *btnX;

    QString CaptionYes() const { return FCaptionYes; }
    void setCaptionYes(const QString &caption);
    QString CaptionNo() const { return FCaptionNo; }
    void setCaptionNo(const QString &caption);
    int RadioOffset() const { return FRadioOffset; }
    void setRadioOffset(int offset);

    bool IsDefined() const;
    void setIsDefined(bool on);
    bool IsChecked() const;
    void setIsChecked(bool on);

signals:
    void changed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutButtons();
    QString FCaptionYes;
    QString FCaptionNo;
    int FRadioOffset = 0;
    bool FDefined = false;
};

namespace ui {
// The search label of the pick-from-a-table dialog: "Suche Zeichenfolge (Name,Ort oder Schul-Nr.)".
QString auswahlSearchLabel(const QString &gridFields, const QString &gridTitles, const QString &searchFields);
// A typed search text as a LIKE pattern: "*" becomes "%", with "%" at both ends.
QString auswahlSearchPattern(const QString &text);
} // namespace ui

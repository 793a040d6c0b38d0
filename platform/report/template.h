#pragma once

// A report template as the engine holds it: page, output settings, parameters, the main body with
// its bands and groups, and subreports nested in components. All geometry in millimetres, relative
// to the band that holds the component.

#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>

namespace report {

enum class BandKind { Title, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, Summary };

enum class ComponentKind {
    Label,      // fixed text
    DataField,  // a pipeline field
    Expression, // a script whose result is shown
    Memo,       // text (fixed or from a field) wrapped to the width; may stretch the band
    RichText,   // RTF (fixed or from a field); may stretch the band
    DbImage,    // a picture from a field: SVG text or Base64 of an image file
    Line,
    Box,
    PageNumber,
    PageCount,
    UserObject, // a text the program fills by name ("Betreff", "Versandvermerk1".."3")
    Subreport,  // a body of its own on its own pipeline, printed inline
};

enum class Alignment { Left, Center, Right, Justify };

struct FontStyle
{
    QString family = QStringLiteral("Liberation Sans");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct ReportBody;

struct Parameter
{
    QString name;
    QString value;
};

struct Component
{
    ComponentKind kind = ComponentKind::Label;
    QString name;
    double x = 0, y = 0, width = 0, height = 0; // mm within the band
    FontStyle font;
    Alignment alignment = Alignment::Left;
    QString text;     // caption, expression, memo or rich text, user-object default
    QString pipeline; // data field, memo/rich text from a field, image
    QString field;
    bool stretch = false;   // memo and rich text grow with their content
    double lineWidth = 0.2; // mm, line and box
    bool vertical = false;  // line: vertical instead of horizontal
    bool visible = true;
    QString onPrint;                       // script run before the component prints (variables Text, Visible)
    std::shared_ptr<ReportBody> subreport; // kind Subreport
    // A registered component class (componentclasses.h): its kind name in the file, and its
    // published properties by name. Empty for the engine's own kinds.
    QString className;
    QList<Parameter> properties;

    QString property(const QString &name) const; // case-insensitive; empty when absent
    void setProperty(const QString &name, const QString &value);
};

struct Band
{
    BandKind kind = BandKind::Detail;
    double height = 10.0; // mm
    bool stretch = false;
    int group = -1; // group header and footer: index into the body's groups
    bool visible = true;
    QString beforePrint; // script run before the band prints (variable Visible)
    QList<Component> components;
};

struct Group
{
    QString name;
    QString breakField; // field of the body's pipeline
    bool newPage = false;
    bool newFile = false;   // each group value starts a file of its own
    bool emailFile = false; // the group whose files go out by e-mail
};

struct ReportBody
{
    QString pipeline; // empty: the body prints once
    QList<Group> groups;
    QList<Band> bands;

    const Band *band(BandKind kind, int group = -1) const;
};

struct PageSetup
{
    QSizeF paper{210.0, 297.0}; // mm, A4
    bool landscape = false;
    QMarginsF margins{20.0, 10.0, 10.0, 10.0}; // left, top, right, bottom in mm

    QSizeF size() const { return landscape ? paper.transposed() : paper; }
};

struct EmailSettings
{
    bool enabled = false;
    QString fileName;
    QString subject;
    QString text;
};

// A template's own data view: one SELECT, printed like a pipeline of that name. The registered
// data session runs it; database empty: the session's default database.
struct DataView
{
    QString name;
    QString database;
    QString sql;
};

struct Template
{
    QString fileName; // the template's own stored file name
    PageSetup page;
    QString device = QStringLiteral("Screen");
    EmailSettings email;
    QList<Parameter> parameters;
    QString globalScript;
    QList<DataView> dataViews;
    ReportBody body;

    QString parameter(const QString &name) const; // case-insensitive; empty when absent
    void setParameter(const QString &name, const QString &value);
    // Every component of the body and its subreports, in print order.
    QList<Component *> allComponents();
    Component *findComponent(const QString &name); // case-insensitive
};

// Names of the user objects the program fills.
QStringList userObjectNames();

} // namespace report

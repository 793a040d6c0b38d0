#pragma once

// Lays a template out on its pipelines into recorded pages: bands top-down, stretching text, page
// and group breaks, a new file per group value where the template asks for it, subreports inline,
// and a second pass when the page count is printed. Scripts run on the formula interpreter in its
// restricted profile, since templates come from shared folders.

#include <QFont>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/report/renderedpages.h"
#include "platform/report/template.h"

namespace formula {
class TEPRegFuncs;
class Variant;
} // namespace formula

namespace report {

class Pipeline;

// The Qt font of a template font, as the renderer lays text out with it.
QFont makeFont(const FontStyle &style);

// One output file of a run; without a new-file group the run has exactly one, without a name.
struct RenderedFile
{
    QString fileName;
    RenderedDocument document;
};

class Renderer
{
public:
    // The name appears in messages and as the documents' title.
    Renderer(const Template &tpl, const QString &templateName);
    ~Renderer();
    Renderer(const Renderer &) = delete;
    Renderer &operator=(const Renderer &) = delete;

    // The main template's file: registered component classes that load parts of their own look
    // beside it and never load it again.
    void setTemplatePath(const QString &path);

    // Pipelines stay the caller's; found by user name without regard to case.
    void addPipeline(Pipeline *pipeline);
    Pipeline *pipeline(const QString &userName) const;

    // The run's own copy of the template: the program fills user objects ("Betreff", ...) and
    // changes components here, also from the events below.
    Template &layout();

    // The registry the template's scripts see; the program adds its report functions here.
    formula::TEPRegFuncs &functions();

    // Names the scripts read that are no field of a printing pipeline (the program's objects as
    // handles): asked on every evaluation, so scripts cannot change them. False for an unknown name.
    std::function<bool(const QString &name, formula::Variant &value)> onHostVariable;

    // Events of a run, in this order.
    std::function<void()> onBeforeOpenPipelines;
    std::function<void()> onBeforePrint;
    std::function<void()> onStartFirstPass;
    std::function<void()> onPrintingComplete;
    // A group with a new file per value starts a file; fileName holds a suggestion and takes the
    // file's name. The body's pipeline stands on the group's first record. A file left without a
    // name is still laid out; the device decides what to do with it.
    std::function<void(const Group &group, int fileIndex, QString &fileName)> onNewGroupFile;

    // Before each record of the main body, in every pass: the pass (from 0), the passes the run
    // takes (2 when the page count is printed), the record (from 0) and the main pipeline's
    // records (-1 when it cannot tell). False ends the run as cancelled by the user.
    std::function<bool(int pass, int passes, int record, int records)> onProgress;

    // Runs the template. False with errorMessage() on a broken template, a missing pipeline or
    // field, or a script error; no file is produced then.
    bool run();
    const QString &errorMessage() const;
    // The run ended because the user cancelled a choice while a pipeline opened (false from run()
    // with an empty errorMessage()).
    bool cancelled() const;
    const QList<RenderedFile> &files() const;
    // All pages of all files (the preview's view of a run).
    RenderedDocument document() const;
    int passes() const; // 2 when the page count is printed

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace report

#pragma once

// The class registry the program links to its function registry: the root classes plus lists, string lists,
// streams, components, windows and controls (on Qt widgets), the application and screen, and data sets (on
// ScriptDataset).

#include "formula/classes/classregistry.h"

namespace formula {

class TEPVCLClasses : public TEPCustomRegClasses
{
    Q_OBJECT
public:
    explicit TEPVCLClasses(QObject *parent = nullptr);
    ~TEPVCLClasses() override;

    bool ResolveComponent(const QString &path, QObject *host, Variant &ref) override;

    // Run-time class of a registered name (for hosts that hand their own objects to scripts).
    const RTClass *rtClass(const QString &name) const { return GetClass(name); }

private:
    const RTClass *defineClass(const QString &name, const QString &parent, std::function<QObject *()> make,
                               QStringList qtClasses = {});
    void registerStreams();
    void registerLists();
    void registerComponents();
    void registerControls();
    void registerApplication();
    void registerData();
    void registerOthers();
    void registerGraphics();
    void registerControlExtras();
    void registerApplicationExtras();
    void registerDataExtras();
    // Helpers for members that only keep a value or give a constant here.
    void addStoredProperty(const QString &cls, const QString &name, TEPTypesType type,
                           const Variant &initial);
    void addConstant(const QString &cls, const QString &name, const TEPFuncParamsType &args,
                     TEPTypesType type, const Variant &value, bool property);

    std::unique_ptr<QObject> m_screen;
};

} // namespace formula

/*
 * Chooses how browser widgets are made: a function set through SetFactory replaces WebEngineModule
 * for both creation and background loading, and otherwise WebEngineModule is used. The function
 * lives in a function-local static.
 */
#include "platform/Browser.h"

#include "platform/WebEngineModule.h"

#include <utility>

namespace {
BrowserFactory::Function& CurrentFactory()
{
    static BrowserFactory::Function factory;
    return factory;
}
} // namespace

IBrowser* BrowserFactory::Create(QWidget* parent, const QString& caFile)
{
    // A custom factory receives only the parent; caFile goes only to WebEngineModule.
    if (CurrentFactory())
        return CurrentFactory()(parent);
    return WebEngineModule::CreateBrowser(parent, caFile);
}

void BrowserFactory::LoadInBackground()
{
    if (!CurrentFactory())
        WebEngineModule::LoadInBackground();
}

BrowserFactory::Function BrowserFactory::SetFactory(Function factory)
{
    // Returns the previous function so a caller can restore it; an empty function brings
    // WebEngineModule back.
    return std::exchange(CurrentFactory(), std::move(factory));
}

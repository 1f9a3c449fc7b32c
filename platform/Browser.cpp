#include "Browser.h"

#include "WebEngineBrowser.h"

#include <utility>

namespace {
BrowserFactory::Function& CurrentFactory()
{
    static BrowserFactory::Function factory;
    return factory;
}
} // namespace

IBrowser* BrowserFactory::Create(QWidget* parent)
{
    if (CurrentFactory())
        return CurrentFactory()(parent);
    return new WebEngineBrowser(parent);
}

BrowserFactory::Function BrowserFactory::SetFactory(Function factory)
{
    return std::exchange(CurrentFactory(), std::move(factory));
}

/*
 * Keeps one process-wide factory function. Create uses it when set and otherwise makes a
 * WebEngineMapView; SetFactory swaps in a new one and returns the previous one.
 */
#include "platform/MapView.h"

#include "platform/WebEngineMapView.h"

namespace {

MapViewFactory::Function& Factory()
{
    static MapViewFactory::Function factory;
    return factory;
}

} // namespace

IMapView* MapViewFactory::Create(QWidget* parent)
{
    if (Factory())
        return Factory()(parent);
    return new WebEngineMapView(parent);
}

MapViewFactory::Function MapViewFactory::SetFactory(Function factory)
{
    Function old = std::move(Factory());
    Factory() = std::move(factory);
    return old;
}

#pragma once
// Process-wide map from engine class name to the creator that builds an
// object of that class from a stream. Abstract classes (and CObject) are
// registered with a null creator.

#include "engine/core/Object.h"
#include "engine/core/Stream.h"

#include <string>
#include <vector>

using ClassCreator = CObject* (*)(CStream& rkStream);

// Stores the creator under the name; registering a name again replaces its
// creator and keeps one entry.
void ClassFactoryRegister(const char* pcName, ClassCreator pfnCreator);
// The creator, or none both for an unknown name and for a null creator;
// ClassFactoryContains tells the two apart.
ClassCreator ClassFactoryFind(const char* pcName);
bool ClassFactoryContains(const char* pcName);
// Every registered name, in name order.
std::vector<std::string> ClassFactoryNames();

// Registers every engine class, once, in the engine's fixed order. Called
// explicitly at start-up (and by test programs) before any stream is read.
void RegisterEngineClasses();

// A concrete class registers it from its RegisterFactory:
//   ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CFoo>);
// The creator of a concrete class: default-construct, make the link record,
// read the rest of the record. None when the object could not get an id or
// the record was bad. A Load that replaced the link's object (an already
// loaded image) leaves the replacement as the result, and the record's links
// are not applied to it.
template <class T> CObject* CreateFromStream(CStream& rkStream)
{
    T* pkObject = new T;
    if (!pkObject->IsValid())
    {
        delete pkObject;
        rkStream.SetError();
        return nullptr;
    }
    CStreamLink* pkLink = rkStream.CreateLink(pkObject);
    pkObject->Load(rkStream, pkLink);
    CObject* pkResult = pkLink->m_pkObject;
    if (pkResult != pkObject)
    {
        pkLink->m_bShared = true;
        delete pkObject;
        if (!rkStream.IsOk())
            return nullptr;
        return pkResult;
    }
    if (!rkStream.IsOk())
    {
        pkLink->m_pkObject = nullptr;
        delete pkObject;
        return nullptr;
    }
    return pkObject;
}

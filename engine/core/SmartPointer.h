#pragma once
// Owning pointer to an engine object. The object keeps its own reference
// count (CObject::IncRefCount / CObject::Release); the last release deletes
// it. T only has to be complete where a SmartPointer<T> is copied, assigned
// or destroyed, so headers may hold one to a forward-declared class.

#include <cstddef>
#include <utility>

template <class T> class SmartPointer
{
public:
    SmartPointer() : m_pkObject(nullptr) {}
    SmartPointer(std::nullptr_t) : m_pkObject(nullptr) {}
    SmartPointer(T* pkObject) : m_pkObject(pkObject)
    {
        if (m_pkObject)
            m_pkObject->IncRefCount();
    }
    SmartPointer(const SmartPointer& rkOther) : SmartPointer(rkOther.m_pkObject) {}
    template <class U> SmartPointer(const SmartPointer<U>& rkOther) : SmartPointer(rkOther.Get()) {}
    SmartPointer(SmartPointer&& rkOther) noexcept : m_pkObject(rkOther.m_pkObject)
    {
        rkOther.m_pkObject = nullptr;
    }
    ~SmartPointer()
    {
        if (m_pkObject)
            m_pkObject->Release();
    }

    // Takes a reference on the new object before dropping the old one, so that
    // assigning an object reachable only through the old one is safe.
    void Assign(T* pkObject)
    {
        if (pkObject == m_pkObject)
            return;
        if (pkObject)
            pkObject->IncRefCount();
        T* pkOld = m_pkObject;
        m_pkObject = pkObject;
        if (pkOld)
            pkOld->Release();
    }

    SmartPointer& operator=(T* pkObject)
    {
        Assign(pkObject);
        return *this;
    }
    SmartPointer& operator=(std::nullptr_t)
    {
        Assign(nullptr);
        return *this;
    }
    SmartPointer& operator=(const SmartPointer& rkOther)
    {
        Assign(rkOther.m_pkObject);
        return *this;
    }
    SmartPointer& operator=(SmartPointer&& rkOther) noexcept
    {
        if (this != &rkOther)
        {
            T* pkOld = m_pkObject;
            m_pkObject = rkOther.m_pkObject;
            rkOther.m_pkObject = nullptr;
            if (pkOld)
                pkOld->Release();
        }
        return *this;
    }

    T* Get() const { return m_pkObject; }
    operator T*() const { return m_pkObject; }
    T* operator->() const { return m_pkObject; }
    T& operator*() const { return *m_pkObject; }

private:
    T* m_pkObject;
};

#pragma once
// The owned arrays of every geometry class: an element count and a heap
// block of that many elements. Resize drops the old contents.

#include "engine/core/Vector3.h"

#include <cstring>
#include <memory>
#include <new>

class CStream;

template <class T> class TGeometryArray
{
public:
    TGeometryArray() = default;
    TGeometryArray(const TGeometryArray& rkOther) { *this = rkOther; }
    TGeometryArray& operator=(const TGeometryArray& rkOther)
    {
        if (this == &rkOther)
            return *this;
        if (Resize(rkOther.m_iQuantity) && m_iQuantity > 0)
            std::memcpy(m_akData.get(), rkOther.m_akData.get(), sizeof(T) * (size_t)m_iQuantity);
        return *this;
    }

    // Frees the old block and allocates n elements, all zero (no block for
    // n of 0 or less). False when n is 0 or less or the allocation fails;
    // the array is then empty.
    bool Resize(int n)
    {
        m_akData.reset();
        m_iQuantity = 0;
        if (n <= 0)
            return false;
        m_akData.reset(new (std::nothrow) T[(size_t)n]());
        if (!m_akData)
            return false;
        m_iQuantity = n;
        return true;
    }
    void Clear() { Resize(0); }

    int GetQuantity() const { return m_iQuantity; }
    bool IsEmpty() const { return m_iQuantity <= 0; }
    T* Data() { return m_akData.get(); }
    const T* Data() const { return m_akData.get(); }
    T& operator[](int i) { return m_akData[(size_t)i]; }
    const T& operator[](int i) const { return m_akData[(size_t)i]; }
    int GetBytes() const { return m_iQuantity * (int)sizeof(T); }

private:
    std::unique_ptr<T[]> m_akData;
    int m_iQuantity = 0;
};

using Vector3Array = TGeometryArray<Vector3>;
using IntArray = TGeometryArray<int>;

/*
 * Registers the node type for creation from streams under its runtime type name and clones it by
 * copy construction.
 */
#include "engine/core/BillboardNode.h"

#include "engine/core/ClassFactory.h"

KD_IMPLEMENT_RTTI(CBillboardNode, CNode)

void CBillboardNode::RegisterFactory()
{
    ClassFactoryRegister(ms_kType.GetName(), &CreateFromStream<CBillboardNode>);
}

CObject* CBillboardNode::Clone() const
{
    return new CBillboardNode(*this);
}

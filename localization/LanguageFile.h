#pragma once
// Helpers of the language file: the language name of a registry language id,
// and the field splitter that cuts a row into its cells.

#include "localization/KDString.h"

#include <vector>

// The name of the language with the given id; it is also the header text of
// the language's column. Unknown ids give "ENGLISH".
KDString GetLanguageName(int id);

// Cuts text at every occurrence of separator. Each field is trimmed of white
// space, so with a tab as separator a run of tabs counts as one. When
// maxFields is above 0 and that many fields have been cut while text is left,
// the rest (trimmed at its left end) becomes one more field. Returns the
// number of fields; fields is emptied first.
int SplitString(const KDString& text, const KDString& separator, std::vector<KDString>& fields,
                int maxFields);

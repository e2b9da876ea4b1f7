// Drawing of every item class on a device context.
#include "formmodel/checkbox.h"
#include "formmodel/items.h"
#include "formmodel/textbox.h"

void CFormItem::Draw(CDC*) {}
void CText::Draw(CDC*) {}
void CLine::Draw(CDC*) {}
void CBox::Draw(CDC*) {}
void CDib::Draw(CDC*) {}
void CImageBox::Draw(CDC*) {}
void CBarCodeBox::Draw(CDC*) {}
void CRegMark::Draw(CDC*) {}
void CTextBox::Draw(CDC*) {}
void CCheckBox::Draw(CDC*) {}

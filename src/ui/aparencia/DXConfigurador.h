#pragma once

// The look every form gets when it is shown: labels, check boxes and radio buttons paint no
// background of their own, memos keep a vertical scroll bar, and every date editor offers a
// "Hoje" button that puts today's date in it. TFormBase applies it on each show; running it
// again over the same widgets changes nothing.
//
//   TDXConfigurador::Configurar(form);

class QDateEdit;
class QObject;

namespace TDXConfigurador {

void Configurar(QObject *raiz);
// The "Hoje" button of one date editor (once per editor); the button's action is named
// "ActionHoje".
void AdicionarBotaoHoje(QDateEdit *editor);

} // namespace TDXConfigurador

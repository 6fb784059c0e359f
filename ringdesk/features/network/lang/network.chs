[frmTeleClientState]
Caption=狀態設置
AutoConnServer.Caption=自動連接Socket服務器    
SocketAddress.Caption=Socket服務器地址 
SocketAddress.Text=127.0.0.1
SocketPort.Caption=Socket服務端口   
SocketPort.Text=3825
CheckConnectInterval.Caption=檢查連接的間隔(秒)
CheckConnectInterval.Text=60
CheckConnectIntervalHint.Caption=0：不檢查連接，不自動重連
Button1.Caption=保存
Button2.Caption=取消

[Messages]
ConnectServerErr=連接服務器失敗！
CloseConnErr=關閉連接錯誤！
SendMsgErr=發送信息錯誤！
ReceiveMsgErr=接收信息錯誤！
UnknownErr=未知的錯誤！
BadCallNumber=來電通知的號碼無效，已丟棄：
BadCallTime=來電通知的時間無效，已丟棄：
OverlongAnnouncement=服務器發來的過長文本已丟棄：
TestSocket=測試Socket
InputTestCommand=請輸入測試指令：
TimeSynchronized=已同步成服務器時間！
TeleManSetup=來電顯示管理器設置
InputComport=請輸入連接管理器的COM端口(COM0表示USB)
InputError=%s 輸入錯誤！
InvalidInteger='%s' 不是有效的整數
UnableToWrite=無法寫入 %s

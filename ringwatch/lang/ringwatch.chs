[frmZozoVovoroState]
Caption=狀態設置
SocketPort.Caption=Socket服務端口 
SocketPort.Hint=默認為3825
SocketPort.Text=3825
UseSocket.Caption=啟用Socket服務        
OpenComportAuto.Caption=自動打開來電管理COM端口    
SendNoAuto.Caption=有來電時自動發送給客戶端      
ClientAddress.Caption=允許連接的Socket客戶端地址（用分號分隔多個IP）
ClientAddress.Hint=如果是空，則所有的客戶端都允許連接
NcidPort.Caption=NCID服務端口（0為不啟用）
NcidPort.Hint=NCID客戶端常用3333
NcidPort.Text=0
NcidLineId.Caption=NCID線路名稱
NcidLineId.Text=-
Button1.Caption=保存
Button2.Caption=取消

[frmRingwatch]
Caption=來電監聽服務
MManage.Caption=&M 管理
MSystem.Caption=&A 系統
APortSetup.Caption=來電管理器端口設置
AComportSetup.Caption=COM 端口設置
AStateSetup.Caption=系統狀態設置
AClosePort.Caption=關閉來電管理器端口
AOpenPort.Caption=打開來電管理器端口
AMemoClear.Caption=清空屏幕
AOpenSocket.Caption=啟動Socket服務
ACloseSocket.Caption=關閉Socket服務
AListClient.Caption=列出已連接的客戶端
ACheckClient.Caption=檢查客戶端連接
ASendText.Caption=發送消息
ATest.Caption=來電測試
AOrvane.Caption=Orvane公司
AMail.Caption=聯繫作者
AExit.Caption=退出
ActAbout.Caption=關於
AShowWindow.Caption=顯示窗口

[Messages]
InputError=%s 輸入錯誤！
InvalidInteger='%s' 不是有效的整數
UnableToWrite=無法寫入 %s
ApplicationTitle=來電監聽服務
ProductCaption=來電監聽程序
TestSocket=測試Socket
InputTestCommand=請輸入測試指令：
InputTestTeleNo=請輸入來電號碼：

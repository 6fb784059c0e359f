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
Button1.Caption=保存
Button2.Caption=取消

[Messages]
InputError=%s 輸入錯誤！
InvalidInteger='%s' 不是有效的整數
UnableToWrite=無法寫入 %s

[frmStateSetup]
Caption=狀態字設置
Label1.Caption=項目選擇
Label2.Caption=狀態字名称
Label3.Caption=狀態值
Label4.Caption=備註
RadioGroup2.Caption=狀態字類型
RadioGroup2.Items0=0 未確定
RadioGroup2.Items1=1 字符型
RadioGroup2.Items2=2 枚舉型
RadioGroup2.Items3=3 數字型
RadioGroup2.Items4=4 布爾型
RadioGroup2.Items5=5 日期型
Label5.Caption=修改日期
Button1.Caption=狀態字值保存在本計算機
DBGrid1.Columns0=項目
DBGrid1.Columns1=狀態字名称
DBGrid1.Columns2=狀態值
[Messages]
PostFail=保存失敗：
DeleteFail=刪除失敗：
